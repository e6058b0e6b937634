#pragma once
// TEditorWidget: what every editor of a cell or record editor row is to its user: a widget with a
// value of the data layer's type, the properties it was made from, and the keyboard of the grids:
// Enter finishes the edit, Escape cancels it, F4 and Alt+Down open a drop-down where the editor
// has one. Ctrl+Enter is left to the record editor, which posts the record.

#include "widgets/EditProperties.h"

#include <QWidget>

class TEditorWidget : public QWidget {
    Q_OBJECT
public:
    explicit TEditorWidget(const TEditProperties& properties, QWidget* parent = nullptr);

    const TEditProperties& Properties() const { return FProperties; }
    TEditorKind Kind() const { return FProperties.Kind; }

    // Raises EConvertError (or another Exception) for a text that is no value of the editor's
    // kind (an impossible date, half a number).
    virtual TVariant Value() const = 0;
    // Value(), or false after showing why the text is refused (an error box).
    bool TryValue(TVariant& value) const;
    // Shows value without reporting an edit.
    virtual void SetValue(const TVariant& value) = 0;
    virtual void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }

    virtual bool HasDropDown() const { return false; }
    virtual void DropDown() {}

    // The widget taking the keys (the line edit of a combo, ...); the tests type into it.
    QWidget* InputWidget() const { return focusProxy() ? focusProxy() : const_cast<TEditorWidget*>(this); }

signals:
    void ValueEdited();       // the user changed the value
    void EditingFinished();   // Enter
    void EditingCancelled();  // Escape

protected:
    // Installed on the input widget: Enter, Escape, F4 and Alt+Down.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SetInputWidget(QWidget* input);
    // Reports an edit unless the value is being shown by SetValue.
    void ReportEdit();
    struct TShowingValue {
        explicit TShowingValue(TEditorWidget& editor) : FEditor(editor) { ++FEditor.FShowing; }
        ~TShowingValue() { --FEditor.FShowing; }
        TEditorWidget& FEditor;
    };

    TEditProperties FProperties;
    bool FReadOnly = false;

private:
    int FShowing = 0;
};
