// The editors made from properties: one class per kind, values that come back as they went in,
// the keys of the grids, the MRU list, buttons, pictures from files, and the item delegate.

#include "WidgetsTestApp.h"

#include "widgets/EditorDelegate.h"
#include "widgets/EditorDisplay.h"
#include "widgets/EditorFactory.h"
#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"

#include "util/Exceptions.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include "EditorTestKeys.h"
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared ground for the editor tests. SetUp runs before each test body and so before Make builds a
// widget, an order that matters because Qt aborts when a QWidget is constructed without a
// QApplication.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { WidgetsTestApp(); }
    std::unique_ptr<TEditorWidget> Make(const TEditProperties& properties)
    {
        // The editor is made without a parent, so no other widget will delete it and the
        // unique_ptr has to. Locals that an editor refers to must be declared before it, since
        // they are destroyed in reverse order.
        return std::unique_ptr<TEditorWidget>(CreateEditor(properties));
    }
    // Everything but the kind keeps its default, so a test states just the properties it depends
    // on.
    static TEditProperties OfKind(TEditorKind kind)
    {
        TEditProperties properties;
        properties.Kind = kind;
        return properties;
    }
};

// A column whose description names no editor gets its field kind's: booleans a centred check box,
// numbers right-aligned text, dates a date editor (with the time for DateTime), memos and blobs
// their own; every other kind plain left-aligned text.
TEST_F(EditorTest, EachFieldKindGetsItsDefaultEditorAndAlignment)
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    const struct {
        TFieldKind Field;
        TEditorKind Editor;
        bool ShowTime;
        Qt::Alignment Alignment;
    } table[] = {
        {TFieldKind::Unknown, TEditorKind::Text, false, left},
        {TFieldKind::String, TEditorKind::Text, false, left},
        {TFieldKind::Smallint, TEditorKind::Text, false, right},
        {TFieldKind::Integer, TEditorKind::Text, false, right},
        {TFieldKind::Word, TEditorKind::Text, false, right},
        {TFieldKind::LargeInt, TEditorKind::Text, false, right},
        {TFieldKind::Boolean, TEditorKind::CheckBox, false, Qt::AlignCenter},
        {TFieldKind::Float, TEditorKind::Text, false, right},
        {TFieldKind::Currency, TEditorKind::Text, false, right},
        {TFieldKind::Date, TEditorKind::DateEdit, false, left},
        {TFieldKind::Time, TEditorKind::Text, false, left},
        {TFieldKind::DateTime, TEditorKind::DateEdit, true, left},
        {TFieldKind::Memo, TEditorKind::Memo, false, left},
        {TFieldKind::Blob, TEditorKind::BlobEdit, false, left},
        {TFieldKind::AutoInc, TEditorKind::Text, false, right},
        {TFieldKind::Variant, TEditorKind::Text, false, left},
    };
    // The checks are not fatal and carry the field kind's name, so one run lists every row that is
    // wrong.
    for (const auto& row : table) {
        const TEditProperties properties = DefaultEditProperties(row.Field);
        EXPECT_EQ(properties.Kind, row.Editor) << FieldKindName(row.Field).toStdString();
        EXPECT_EQ(properties.ShowTime, row.ShowTime) << FieldKindName(row.Field).toStdString();
        EXPECT_EQ(properties.Alignment, row.Alignment) << FieldKindName(row.Field).toStdString();
    }
}

TEST_F(EditorTest, FactoryMakesOneEditorClassPerKind)
{
    // The combo box and the MRU edit share TComboBoxEditor, so the class name alone does not
    // identify the kind. That is why Kind() is checked separately for each row.
    const struct {
        TEditorKind Kind;
        const char* ClassName;
        bool DropDown;
    } table[] = {
        {TEditorKind::Text, "TTextEditor", false},
        {TEditorKind::ComboBox, "TComboBoxEditor", true},
        {TEditorKind::MRUEdit, "TComboBoxEditor", true},
        {TEditorKind::ButtonEdit, "TButtonEditor", false},
        {TEditorKind::SpinEdit, "TSpinEditor", false},
        {TEditorKind::CalcEdit, "TCalcEditor", true},
        {TEditorKind::CurrencyEdit, "TCurrencyEditor", false},
        {TEditorKind::DateEdit, "TDateEditor", true},
        {TEditorKind::CheckBox, "TCheckBoxEditor", false},
        {TEditorKind::Image, "TPictureEditor", false},
        {TEditorKind::BlobEdit, "TBlobEditor", false},
        {TEditorKind::Memo, "TMemoEditor", false},
        {TEditorKind::ImageComboBox, "TImageComboEditor", true},
        {TEditorKind::LookupComboBox, "TLookupComboEditor", true},
    };
    // Ties the table to the list of kinds: a kind added to AllEditorKinds fails here until it gets
    // a row of its own.
    ASSERT_EQ(std::size(table), std::size(AllEditorKinds));
    for (const auto& row : table) {
        SCOPED_TRACE(row.ClassName);
        auto editor = Make(OfKind(row.Kind));
        // The class name comes from Qt's meta-object, which reports the nearest base that has
        // Q_OBJECT. An editor class lacking the macro would show up here under its parent's name.
        EXPECT_STREQ(editor->metaObject()->className(), row.ClassName);
        EXPECT_EQ(editor->Kind(), row.Kind);
        EXPECT_EQ(editor->HasDropDown(), row.DropDown);
        // A new editor holds no value; a check box without a grayed state reads as unchecked.
        if (row.Kind == TEditorKind::CheckBox)
            EXPECT_EQ(editor->Value(), TVariant(false));
        else
            EXPECT_TRUE(editor->Value().IsNull()) << editor->Value().DebugText().toStdString();
        // Left uninitialised because the call fills it. The ASSERT on the next line keeps the test
        // from reading it when the name is not recognised.
        TEditorKind back;
        ASSERT_TRUE(EditorKindFromClassName(EditorKindClassName(row.Kind), back));
        EXPECT_EQ(back, row.Kind);
    }
}

TEST_F(EditorTest, ValuesComeBackAsTheyWentIn)
{
    TEditProperties combo = OfKind(TEditorKind::ComboBox);
    combo.Items = {"red", "green"};
    TEditProperties mru = OfKind(TEditorKind::MRUEdit);
    mru.Items = {"one"};
    TEditProperties spin = OfKind(TEditorKind::SpinEdit);
    spin.MinValue = -10;
    spin.MaxValue = 100;
    // Copied from spin with its range of -10 to 100, so the two differ only in the value type, and
    // 2.5 lies inside the range.
    TEditProperties floatSpin = spin;
    floatSpin.ValueType = TSpinValueType::Float;
    TEditProperties check = OfKind(TEditorKind::CheckBox);
    check.ValueChecked = TVariant("Y");
    check.ValueUnchecked = TVariant("N");
    TEditProperties images = OfKind(TEditorKind::ImageComboBox);
    images.ImageItems = {{TVariant(qint64(1)), "Low", 0}, {TVariant(qint64(2)), "High", 1}};
    TEditProperties dateTime = OfKind(TEditorKind::DateEdit);
    dateTime.ShowTime = true;
    // A leap day, held once as a bare date and once with 13:45. The plain date editor must reduce
    // the second to the first, while the one with ShowTime keeps the time.
    const TDateTime day = EncodeDate(QDate(2024, 2, 29));
    const TDateTime moment = EncodeDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45)));

    // In and Out differ where an editor cannot hold what it is given: "blue" is not among the
    // combo's items and 7 matches no image item, so both come back null, while the MRU edit takes
    // text outside its list. The picture row goes the other way: bytes that are no image still
    // come back unchanged, so showing a damaged picture does not destroy it.
    const struct {
        const char* Name;
        TEditProperties Properties;
        TVariant In;
        TVariant Out;
    } table[] = {
        {"text", OfKind(TEditorKind::Text), TVariant("Иванов"), TVariant("Иванов")},
        {"text null", OfKind(TEditorKind::Text), TVariant::Null(), TVariant::Null()},
        {"memo", OfKind(TEditorKind::Memo), TVariant("a\nb"), TVariant("a\nb")},
        {"button", OfKind(TEditorKind::ButtonEdit), TVariant("x"), TVariant("x")},
        {"combo item", combo, TVariant("green"), TVariant("green")},
        {"combo not in list", combo, TVariant("blue"), TVariant::Null()},
        {"mru", mru, TVariant("free text"), TVariant("free text")},
        {"spin", spin, TVariant(qint64(42)), TVariant(qint64(42))},
        {"spin null", spin, TVariant::Null(), TVariant::Null()},
        {"spin float", floatSpin, TVariant(2.5), TVariant(2.5)},
        {"calc", OfKind(TEditorKind::CalcEdit), TVariant(-3.25), TVariant(-3.25)},
        {"currency", OfKind(TEditorKind::CurrencyEdit), TVariant::FromCurrency(1234.5), TVariant::FromCurrency(1234.5)},
        {"currency null", OfKind(TEditorKind::CurrencyEdit), TVariant::Null(), TVariant::Null()},
        {"date", OfKind(TEditorKind::DateEdit), TVariant::FromDateTime(day), TVariant::FromDateTime(day)},
        {"date drops the time", OfKind(TEditorKind::DateEdit), TVariant::FromDateTime(moment), TVariant::FromDateTime(day)},
        {"date and time", dateTime, TVariant::FromDateTime(moment), TVariant::FromDateTime(moment)},
        {"date null", OfKind(TEditorKind::DateEdit), TVariant::Null(), TVariant::Null()},
        {"check on", check, TVariant("Y"), TVariant("Y")},
        {"check off", check, TVariant("N"), TVariant("N")},
        {"image combo", images, TVariant(qint64(2)), TVariant(qint64(2))},
        {"image combo unknown", images, TVariant(qint64(7)), TVariant::Null()},
        {"blob", OfKind(TEditorKind::BlobEdit), TVariant(QByteArray("\0\1\2", 3)), TVariant(QByteArray("\0\1\2", 3))},
        {"blob null", OfKind(TEditorKind::BlobEdit), TVariant::Null(), TVariant::Null()},
        {"picture bytes kept", OfKind(TEditorKind::Image), TVariant(QByteArray("not a picture")),
         TVariant(QByteArray("not a picture"))},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.Name);
        auto editor = Make(row.Properties);
        // Connected before SetValue, so that a signal sent while the value is being shown would be
        // counted.
        TSignalCounter edits(editor.get(), &TEditorWidget::ValueEdited);
        editor->SetValue(row.In);
        const TVariant out = editor->Value();
        // Nullness is compared as well as equality, so an empty value cannot pass for null or the
        // reverse, however == treats the two.
        EXPECT_TRUE(out == row.Out && out.IsNull() == row.Out.IsNull()) << out.DebugText().toStdString();
        // Equality alone might accept 1234.5 as a plain double, so the currency type is checked
        // separately, in both directions.
        EXPECT_EQ(out.Type() == TVarType::Currency, row.Out.Type() == TVarType::Currency);
        EXPECT_EQ(edits.count(), 0) << "showing a value is not an edit";
    }
}

TEST_F(EditorTest, TypingReportsAnEditAndEnterAndEscapeEndIt)
{
    // These are kinds whose input is a single line of text, where Enter has no other use. The memo
    // has its own test below, because there Enter belongs to the text.
    for (TEditorKind kind :
         {TEditorKind::Text, TEditorKind::ButtonEdit, TEditorKind::MRUEdit, TEditorKind::CalcEdit, TEditorKind::CurrencyEdit}) {
        SCOPED_TRACE(EditorKindClassName(kind).toStdString());
        auto editor = Make(OfKind(kind));
        editor->show();
        TSignalCounter edits(editor.get(), &TEditorWidget::ValueEdited);
        TSignalCounter finished(editor.get(), &TEditorWidget::EditingFinished);
        TSignalCounter cancelled(editor.get(), &TEditorWidget::EditingCancelled);
        QWidget* input = editor->InputWidget();
        // For the MRU edit the input widget is the combo box itself, and the typed keys must go to
        // the line edit inside it.
        if (auto* combo = qobject_cast<QComboBox*>(input))
            input = combo->lineEdit();
        KeyClicks(input, "12");
        // Two keys are typed, but how many signals they cause is left open; at least one is
        // required.
        EXPECT_GE(edits.count(), 1);
        EXPECT_EQ(editor->Value().AsString().remove(u' '), kind == TEditorKind::CurrencyEdit ? u"12" : u"12");
        KeyClick(input, Qt::Key_Return);
        EXPECT_EQ(finished.count(), 1);
        // The count has to stay at the 1 reached by the plain Enter before it, so the modifier
        // must be looked at and not just the key.
        KeyClick(input, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(finished.count(), 1) << "Ctrl+Enter is the record editor's";
        KeyClick(input, Qt::Key_Escape);
        EXPECT_EQ(cancelled.count(), 1);
    }
}

TEST_F(EditorTest, MemoKeepsEnterForNewLines)
{
    auto editor = Make(OfKind(TEditorKind::Memo));
    editor->show();
    TSignalCounter finished(editor.get(), &TEditorWidget::EditingFinished);
    KeyClicks(editor->InputWidget(), "a");
    KeyClick(editor->InputWidget(), Qt::Key_Return);
    KeyClicks(editor->InputWidget(), "b");
    // Enter between the two letters has to reach the text as a line break, and the finished
    // counter has to stay at zero.
    EXPECT_EQ(editor->Value().AsString(), u"a\nb");
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(EditorTest, F4AndAltDownOpenTheDropDowns)
{
    TEditProperties combo = OfKind(TEditorKind::ComboBox);
    combo.Items = {"a", "b"};
    auto editor = Make(combo);
    editor->show();
    // The cast is unchecked and relies on the factory making a TComboBoxEditor for this kind,
    // which the factory test above verifies.
    auto* box = static_cast<TComboBoxEditor*>(editor.get())->ComboBox();
    KeyClick(editor->InputWidget(), Qt::Key_F4);
    EXPECT_TRUE(box->view()->isVisible());
    // Closed before the second shortcut is tried; otherwise the list left open by F4 would satisfy
    // the check for Alt+Down.
    box->hidePopup();
    KeyClick(editor->InputWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();

    auto calc = Make(OfKind(TEditorKind::CalcEdit));
    calc->show();
    KeyClick(calc->InputWidget(), Qt::Key_F4);
    // The calculator is a popup of the editor's own, not a combo box list, so it is reached
    // through Popup().
    EXPECT_TRUE(static_cast<TCalcEditor*>(calc.get())->Popup()->isVisible());
}

TEST_F(EditorTest, CalculatorWorksOutTheValue)
{
    auto editor = Make(OfKind(TEditorKind::CalcEdit));
    auto* calc = static_cast<TCalcEditor*>(editor.get());
    // Operations are carried out in the order they are keyed, without precedence: * first
    // completes 12 + 3 = 15, and = then gives 30, where the usual rules would give 12 + 6 = 18.
    for (const char* key : {"1", "2", "+", "3", "*", "2", "=", "/", "0", "="})
        calc->PressCalculatorKey(QString::fromLatin1(key));
    // (12 + 3) * 2 = 30; a division by zero leaves the value as it was
    EXPECT_EQ(calc->Value(), TVariant(30.0));
    // Clearing leaves the editor with no value at all, which is different from a zero.
    calc->PressCalculatorKey("C");
    EXPECT_TRUE(calc->Value().IsNull());
}

TEST_F(EditorTest, MruListTakesEnteredValuesOnTopUpToItsLimit)
{
    // A value already in the list moves to the front instead of appearing twice, and an empty one
    // is not taken. With a limit of 3, adding "d" to a, b, c pushes out "c", the oldest. The
    // comparison is case-sensitive, so "a" and "A" are two entries.
    const struct {
        QStringList Items;
        QString Value;
        int Max;
        QStringList Expected;
    } table[] = {
        {{"a", "b", "c"}, "b", 16, {"b", "a", "c"}},
        {{"a", "b"}, "new", 16, {"new", "a", "b"}},
        {{"a", "b"}, "", 16, {"a", "b"}},
        {{"a", "b", "c"}, "d", 3, {"d", "a", "b"}},
        {{"A"}, "a", 16, {"a", "A"}},
    };
    for (const auto& row : table)
        EXPECT_EQ(MruWithValue(row.Items, row.Value, row.Max), row.Expected) << row.Value.toStdString();

    TEditProperties mru = OfKind(TEditorKind::MRUEdit);
    for (int i = 0; i < 20; ++i)
        mru.Items << QStringLiteral("item %1").arg(i);
    auto editor = Make(mru);
    auto* combo = static_cast<TComboBoxEditor*>(editor.get());
    EXPECT_EQ(combo->Items().size(), 16) << "a longer stored history is cut to the limit";
    // Connected after the editor is made, so filling the list from the properties is not counted.
    // The single change expected below must come from Enter, not from the five letters typed
    // before it.
    TSignalCounter changed(combo, &TComboBoxEditor::ItemsChanged);
    editor->show();
    KeyClicks(combo->ComboBox()->lineEdit(), "fresh");
    KeyClick(combo->ComboBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(combo->Items().first(), u"fresh");
    EXPECT_EQ(combo->Items().size(), 16);
    // The 20 stored items were cut to item 0 through item 15. With "fresh" in front and the limit
    // still 16, item 15 drops out and item 14 becomes the last.
    EXPECT_EQ(combo->Items().last(), u"item 14");
}

TEST_F(EditorTest, ButtonClickReportsItsIndex)
{
    TEditProperties properties = OfKind(TEditorKind::ButtonEdit);
    properties.Buttons = {TEditButton{TEditButtonKind::Text, "Найти"}, TEditButton{TEditButtonKind::Ellipsis},
                          TEditButton{TEditButtonKind::Text, "Off", {}, -1, false, true, false}};
    QVector<int> clicks;
    // The handler holds a reference to clicks, which is declared before the editor and therefore
    // outlives it.
    properties.OnButtonClick = [&](int index) { clicks << index; };
    auto editor = Make(properties);
    auto* buttons = static_cast<TButtonEditor*>(editor.get());
    ASSERT_EQ(buttons->ButtonCount(), 3);
    EXPECT_EQ(buttons->Button(0)->text(), u"Найти");
    // Two routes to the same handler: a click on the tool button itself, then ClickButton with an
    // index. The buttons are used in the order 1, 0, so the result also shows that the index
    // reported is the button's own.
    buttons->Button(1)->click();
    buttons->ClickButton(0);
    buttons->ClickButton(2);  // disabled
    buttons->ClickButton(9);  // none
    // The disabled button and the index past the end add nothing and raise nothing.
    EXPECT_EQ(clicks, (QVector<int>{1, 0}));
}

TEST_F(EditorTest, PicturesComeFromAndGoToFiles)
{
    QTemporaryDir folder;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString png = folder.filePath("p.png");
    ASSERT_TRUE(image.save(png));
    QFile damaged(folder.filePath("bad.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The first four bytes are a JPEG signature and the rest is no image data, so the file looks
    // right at the start but cannot be decoded. The length 11 is those 4 bytes plus the 7 letters.
    damaged.write(QByteArray("\xFF\xD8\xFF\xE0garbage", 11));
    // Closing flushes the buffered bytes to disk before the editor opens the file by name.
    damaged.close();

    // The same PNG file is loaded both times. The stored bytes must follow GraphicFormat and not
    // the file's own format, so the first pass requires a conversion to JPEG.
    for (TPictureFormat format : {TPictureFormat::Jpeg, TPictureFormat::Png}) {
        TEditProperties properties = OfKind(TEditorKind::Image);
        properties.GraphicFormat = format;
        auto editor = Make(properties);
        auto* picture = static_cast<TPictureEditor*>(editor.get());
        TSignalCounter edits(editor.get(), &TEditorWidget::ValueEdited);
        picture->LoadFromFile(png);
        // Loading a file is a user's change and is reported as an edit, unlike SetValue.
        EXPECT_EQ(edits.count(), 1);
        const QByteArray bytes = picture->Value().AsBytes();
        EXPECT_EQ(bytes.startsWith("\x89PNG"), format == TPictureFormat::Png);
        EXPECT_EQ(bytes.startsWith("\xFF\xD8"), format == TPictureFormat::Jpeg);
        // Only the size is compared after decoding, since JPEG is lossy and its pixels need not
        // match the source.
        EXPECT_EQ(EditorPicture(bytes).size(), QSize(40, 20));
        const QString saved = folder.filePath(format == TPictureFormat::Png ? "out.png" : "out.jpg");
        picture->SaveToFile(saved);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Saving writes the stored bytes as they are, without encoding the picture again.
        EXPECT_EQ(file.readAll(), bytes);

        // Each failure has its own exception type: a file that opens but does not decode, a file
        // that is not there, and a target whose folder does not exist. The value is compared
        // afterwards with the bytes taken before them, so a load must not drop the old picture
        // until the new one has been read.
        EXPECT_THROW(picture->LoadFromFile(damaged.fileName()), EReadError);
        EXPECT_THROW(picture->LoadFromFile(folder.filePath("missing.png")), EFOpenError);
        EXPECT_THROW(picture->SaveToFile(folder.filePath("no/such/folder/x.png")), EFCreateError);
        EXPECT_EQ(picture->Value().AsBytes(), bytes) << "a failed load keeps the picture";
    }
}

TEST_F(EditorTest, DisplayTextOfEachKind)
{
    TEditProperties check = OfKind(TEditorKind::CheckBox);
    TEditProperties images = OfKind(TEditorKind::ImageComboBox);
    images.ImageItems = {{TVariant(qint64(1)), "Low", 0}};
    TEditProperties currency = OfKind(TEditorKind::CurrencyEdit);
    currency.DisplayFormat = "0.00";
    // The string "1" finds the item whose value is the integer 1, while 5 matches no item and
    // shows as empty. A blob shows its size in place of its content, and text that is no number is
    // shown unchanged in a spin column, so a bad stored value stays visible.
    const struct {
        TEditProperties Properties;
        TVariant Value;
        QString Text;
    } table[] = {
        {check, TVariant(true), "Да"},
        {check, TVariant(false), "Нет"},
        {images, TVariant("1"), "Low"},
        {images, TVariant(qint64(5)), ""},
        {currency, TVariant::FromCurrency(2.5), "2,50"},
        {OfKind(TEditorKind::DateEdit), TVariant::FromDateTime(EncodeDate(QDate(2025, 3, 7))), "07.03.2025"},
        {OfKind(TEditorKind::BlobEdit), TVariant(QByteArray(10, 'x')), "(10 байт)"},
        {OfKind(TEditorKind::Text), TVariant::Null(), ""},
        {OfKind(TEditorKind::SpinEdit), TVariant("not a number"), "not a number"},
    };
    for (const auto& row : table)
        EXPECT_EQ(EditorDisplayText(row.Properties, row.Value), row.Text) << row.Text.toStdString();
}

TEST_F(EditorTest, DelegateEditsTheModelThroughTheEditor)
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), ToQVariant(TVariant("old")), Qt::EditRole);
    model.setData(model.index(0, 1), ToQVariant(TVariant(false)), Qt::EditRole);

    TEditorDelegate text(OfKind(TEditorKind::Text));
    QStyleOptionViewItem option;
    // Created with a null parent, so the test has to own the editor, where a view would normally
    // do so through parenting.
    std::unique_ptr<QWidget> editor(text.createEditor(nullptr, option, model.index(0, 0)));
    text.setEditorData(editor.get(), model.index(0, 0));
    auto* widget = qobject_cast<TEditorWidget*>(editor.get());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->Value(), TVariant("old"));
    widget->SetValue(TVariant("new"));
    // SetValue alone leaves the model untouched; the delegate writes the editor's value back only
    // in this call.
    text.setModelData(editor.get(), &model, model.index(0, 0));
    EXPECT_EQ(FromQVariant(model.data(model.index(0, 0), Qt::EditRole)), TVariant("new"));
    EXPECT_EQ(text.displayText(ToQVariant(TVariant("shown")), QLocale()), u"shown");

    // A check box cell toggles on a click, without an editor.
    TEditorDelegate check(OfKind(TEditorKind::CheckBox));
    // The cell's area has to be set by hand because no view lays it out here. The click at (10,
    // 10) falls inside this 60 by 20 rectangle.
    option.rect = QRect(0, 0, 60, 20);
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // True tells the view that the event was handled. The toggle is driven by the button's
    // release, and the model changes from false to true with no call to setModelData.
    EXPECT_TRUE(check.editorEvent(&click, &model, option, model.index(0, 1)));
    EXPECT_EQ(FromQVariant(model.data(model.index(0, 1), Qt::EditRole)), TVariant(true));

    // Plain Qt values from another model read as the data layer's.
    EXPECT_EQ(FromQVariant(QVariant(QDate(2020, 1, 2))), TVariant::FromDateTime(EncodeDate(QDate(2020, 1, 2))));
    // An invalid QVariant, as a model returns for an empty cell, reads as null.
    EXPECT_TRUE(FromQVariant(QVariant()).IsNull());
}

}  // namespace

namespace {

// A date with no time part, wrapped the way the date editor receives it.
TVariant DateValue(int year, int month, int day) { return TVariant::FromDateTime(EncodeDate(QDate(year, month, day))); }

}  // namespace

TEST_F(EditorTest, SpinKeepsANumberOutsideItsRangeAndSaysWhy)
{
    TEditProperties spin = OfKind(TEditorKind::SpinEdit);
    spin.MinValue = 1;
    spin.MaxValue = 100;
    auto editor = Make(spin);
    editor->show();
    auto* box = static_cast<TSpinEditor*>(editor.get())->SpinBox();
    // Typed below the minimum: the text stays and the value is refused naming the range.
    box->findChild<QLineEdit*>()->selectAll();
    KeyClicks(box, QStringLiteral("0"));
    EXPECT_EQ(box->text(), u"0");
    try {
        // The refusal comes when the value is read, not while typing, so whoever calls Value()
        // must be ready for ERangeError.
        editor->Value();
        ADD_FAILURE() << "0 below the minimum 1 was taken";
    } catch (const ERangeError& error) {
        EXPECT_TRUE(error.Message().contains(u"от 1 до 100")) << error.what();
    }
    // A stored value outside the range shows as it is, not clamped to a value never stored.
    editor->SetValue(TVariant(qint64(500)));
    EXPECT_EQ(box->text(), u"500");
    // The arrows bring it back into the range.
    box->stepBy(1);
    EXPECT_EQ(editor->Value(), TVariant(qint64(100)));
    editor->SetValue(TVariant::Null());
    // With no value to step from, the first step gives 1, which is the minimum set above.
    box->stepBy(1);
    EXPECT_EQ(editor->Value(), TVariant(qint64(1)));
}

TEST_F(EditorTest, TypedDateIsTheDateStored)
{
    // In the rows with an invalid QDate the text has the right shape but names no real day. 2024
    // is a leap year and 2025 is not, so 29.02 is accepted in one and refused in the other.
    const struct {
        const char* Typed;
        QDate Expected;  // invalid: refused, the old value stays
    } cases[] = {
        {"15.03.2025", QDate(2025, 3, 15)},
        {"01.12.1999", QDate(1999, 12, 1)},
        {"31.12.2026", QDate(2026, 12, 31)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"31.02.2025", QDate()},
        {"29.02.2025", QDate()},
        {"00.01.2025", QDate()},
    };
    // Typed into an empty date, the first digit starts the text.
    {
        auto editor = Make(OfKind(TEditorKind::DateEdit));
        editor->show();
        auto* input = qobject_cast<QLineEdit*>(editor->InputWidget());
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(editor->Value().IsNull());
        KeyClicks(input, QStringLiteral("07.11.2025"));
        EXPECT_EQ(DecodeDateTime(editor->Value().AsDateTime()).date(), QDate(2025, 11, 7));
    }
    for (const auto& c : cases) {
        auto editor = Make(OfKind(TEditorKind::DateEdit));
        editor->show();
        editor->SetValue(DateValue(2026, 1, 4));
        // As the editor is entered with Tab or a click: its whole text selected.
        auto* input = qobject_cast<QLineEdit*>(editor->InputWidget());
        ASSERT_NE(input, nullptr);
        // Typing then replaces the 04.01.2026 shown, as it would on entry, so no part of the old
        // date should end up in the result.
        input->selectAll();
        KeyClicks(input, QString::fromLatin1(c.Typed));
        KeyClick(input, Qt::Key_Return);
        if (c.Expected.isValid()) {
            EXPECT_EQ(DecodeDateTime(editor->Value().AsDateTime()).date(), c.Expected) << c.Typed;
        } else {
            // Refused with a message naming the text; the grid or the record editor shows it and
            // keeps the field's value.
            try {
                // Reading the value must throw. A date corrected silently, such as 31.02.2025
                // taken as 28 February or 3 March, would arrive here and be reported along with
                // what it became.
                const TVariant taken = editor->Value();
                ADD_FAILURE() << c.Typed << " was taken as " << taken.AsString().toStdString();
            } catch (const EConvertError& error) {
                EXPECT_TRUE(error.Message().contains(QString::fromLatin1(c.Typed))) << error.what();
            }
        }
    }
}
