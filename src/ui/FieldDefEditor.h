#pragma once
// TFieldDefEditor: the parameter editor page of the main window (PanelObjectsEdit). The object
// tree over the editable objects, the list of the current object's data fields with system fields
// first, and the property grid of the focused field, whose rows for one data type show only for
// that type. The work on the metadata and the tables is TFieldDefinitions'; this page shows it and
// takes the buttons of the bar "Свойства".
//
// Only an administrator opens it. Opening it closes every object view and empties the object
// cache, so an object opened afterwards is built from the edited definitions.

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QSplitter;
class TDBTreeList;
class TFieldDefinitions;
class TFmain;
class TGridTableView;
class TImageList;
class TVerticalGrid;
class TVerticalGridRow;

class TFieldDefEditor : public QWidget {
    Q_OBJECT
public:
    // The page of a window; Of makes it on first use, Find does not.
    static TFieldDefEditor& Of(TFmain& window);
    static TFieldDefEditor* Find(TFmain& window);
    // ActionEditObjects: the page is made and opened for an administrator only.
    static void Open(TFmain& window);

    explicit TFieldDefEditor(TFmain& window);
    ~TFieldDefEditor() override;

    // ActionEditObjects: nothing while an object is being opened, for a user who is no
    // administrator or when a pending edit is kept; otherwise the page with its bar.
    void OpenEditor();

    // The buttons of the bar "Свойства": Добавить, Удалить, Редактировать, Сохранить, Отмена.
    // Deleting asks its own questions.
    void NavigatorExecute(int button);

    // Shows the rows of the focused field's data type; force runs it even for the type last shown.
    void FilterRowsByDataType(bool force = false);
    // The data type the rows are shown for: 0 while the type's drop-down is open.
    int DataTypeShown() const { return FLastFilteredType; }

    TFieldDefinitions& Definitions() const { return *FDefinitions; }
    TDBTreeList* ObjectTree() const { return FTree; }            // cxDBTreeList1
    TGridTableView* FieldList() const { return FFieldList; }     // cxGrid1DBTableView1
    TVerticalGrid* PropertyGrid() const { return FProperties; }  // cxDBVerticalGrid1
    QLabel* ObjectDescription() const { return FDescription; }   // cxDBLObjDsc
    TImageList* ILBar16() const { return FILBar16; }
    TVerticalGridRow* Row(const QString& name) const;

private:
    void RunNavigatorButton(int button);
    void CreateObjectTree(QWidget* parent);
    void CreateFieldList(QWidget* parent);
    void CreatePropertyGrid(QWidget* parent);
    void FieldsOpened();
    void RestoreFieldListColumns();
    void FieldsScrolled();
    void ApplyEditorState();
    void FixedListChanged();
    int CurrentDataType() const;

    TFmain& FWindow;
    TImageList* FILBar16 = nullptr;
    TDBTreeList* FTree = nullptr;
    TGridTableView* FFieldList = nullptr;
    TVerticalGrid* FProperties = nullptr;
    QLabel* FDescription = nullptr;
    int FLastFilteredType = -1;
    bool FDataTypeDroppedDown = false;
    // Declared last, so it goes first: it leaves the data module's lists before the widgets go.
    std::unique_ptr<TFieldDefinitions> FDefinitions;
};
