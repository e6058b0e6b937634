#pragma once
// The editor widgets, one class per kind (made by CreateEditor). Their own members beyond
// TEditorWidget are for the record editor and the tests: the MRU list after an entry, the
// buttons of a button edit, the drop-downs, the picture files.

#include "widgets/EditorWidget.h"

#include <QFrame>
#include <QImage>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

// A frame shown under an editor as a pop-up; Escape closes it.
class TEditorDropDown : public QFrame {
    Q_OBJECT
public:
    explicit TEditorDropDown(QWidget* owner);
    void ShowUnder(QWidget* anchor, QSize size);
signals:
    void Closed();
    void KeyTyped(int key, const QString& text);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TTextEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TTextEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    QLineEdit* LineEdit() const { return FEdit; }

protected:
    QLineEdit* FEdit;
};

// Text with buttons at its right; a click calls OnButtonClick with the button's index.
class TButtonEditor : public TTextEditor {
    Q_OBJECT
public:
    explicit TButtonEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    QToolButton* Button(int index) const { return FButtons.value(index); }
    int ButtonCount() const { return int(FButtons.size()); }
    void ClickButton(int index);
signals:
    void ButtonClicked(int index);

private:
    QVector<QToolButton*> FButtons;
};

class TMemoEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TMemoEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    QPlainTextEdit* TextEdit() const { return FEdit; }

private:
    QPlainTextEdit* FEdit;
};

// Fixed list (no free text with DropDownListStyle) and the MRU edit, whose list takes every value
// entered (at the top, at most MaxItemCount).
class TComboBoxEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TComboBoxEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    bool HasDropDown() const override { return true; }
    void DropDown() override;
    QStringList Items() const;
    // MRU edit: puts the present text on top of the list (Enter and leaving the editor do so).
    void CommitToHistory();
    QComboBox* ComboBox() const { return FCombo; }
signals:
    void ItemsChanged(const QStringList& items);

private:
    QComboBox* FCombo;
};

class TImageComboEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TImageComboEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    bool HasDropDown() const override { return true; }
    void DropDown() override;
    QComboBox* ComboBox() const { return FCombo; }

private:
    QComboBox* FCombo;
};

// Key chosen from the rows of the list source; the drop-down shows the list fields as columns and
// can be resized with its grip.
class TLookupComboEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TLookupComboEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    bool HasDropDown() const override { return true; }
    void DropDown() override;
    TEditorDropDown* Popup() const { return FPopup; }
    QTableView* List() const { return FList; }
    // Chooses the list's row (0-based), as a click or Enter in the drop-down does.
    void ChooseRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void ShowKey();
    QLineEdit* FText;
    QToolButton* FDropButton;
    TEditorDropDown* FPopup;
    QTableView* FList;
    QStandardItemModel* FModel;
    TVariant FKey = TVariant::Null();
};

// Spin, calculator and currency editors: a number, or Null for an empty text.
class TSpinEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TSpinEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    QDoubleSpinBox* SpinBox() const;

private:
    class TNullableSpinBox* FSpin;
};

class TCalcEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TCalcEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    bool HasDropDown() const override { return true; }
    void DropDown() override;
    QLineEdit* LineEdit() const { return FEdit; }
    TEditorDropDown* Popup() const { return FPopup; }
    // Feeds one key of the calculator ("0".."9", ",", "+", "-", "*", "/", "=", "C", "<").
    void PressCalculatorKey(const QString& key);

private:
    QLineEdit* FEdit;
    QToolButton* FDropButton;
    TEditorDropDown* FPopup;
    QLabel* FDisplay;
    double FAccumulator = 0;
    QString FPendingOperator;
    bool FStartNew = true;
};

class TCurrencyEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TCurrencyEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    QLineEdit* LineEdit() const { return FEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFormatted(bool formatted);
    QLineEdit* FEdit;
    TVariant FValue = TVariant::Null();
};

// Date (with ShowTime also the time of day), typed through a mask of its format: what is typed
// is what is stored, and a day that does not exist makes Value() raise EConvertError. An empty
// text is Null; Delete over the whole text empties it.
class TDateEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TDateEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    bool HasDropDown() const override { return true; }
    // A calendar under the editor; picking a day writes it into the text.
    void DropDown() override;
    QLineEdit* DateEdit() const { return FEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TextIsEmpty() const;
    QLineEdit* FEdit;
    QToolButton* FButton;
    QString FFormat;
    QString FMask;  // the input mask of FFormat; empty for a format typed as free text
};

class TCheckBoxEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TCheckBoxEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    QCheckBox* CheckBox() const { return FCheck; }

private:
    QCheckBox* FCheck;
};

// A picture kept as the bytes of a JPEG or PNG file, shown stretched with its aspect kept; the
// buttons load it from a file, save it to one and clear it.
class TPictureEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TPictureEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    // Raise EFOpenError / EReadError (not a picture) / EFCreateError.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;
    const QImage& Picture() const { return FImage; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChooseFileToLoad();
    void ChooseFileToSave();
    QByteArray FBytes;
    QImage FImage;
    QToolButton* FLoadButton;
    QToolButton* FSaveButton;
    QToolButton* FClearButton;
};

// Bytes of any kind: the text shows their size; the buttons load them from and save them to a file.
class TBlobEditor : public TEditorWidget {
    Q_OBJECT
public:
    explicit TBlobEditor(const TEditProperties& properties, QWidget* parent = nullptr);
    TVariant Value() const override;
    void SetValue(const TVariant& value) override;
    void SetReadOnly(bool readOnly) override;
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;
    QLineEdit* LineEdit() const { return FText; }

private:
    void ShowSize();
    QByteArray FBytes;
    bool FNull = true;
    QLineEdit* FText;
    QToolButton* FLoadButton;
    QToolButton* FSaveButton;
    QToolButton* FClearButton;
};
