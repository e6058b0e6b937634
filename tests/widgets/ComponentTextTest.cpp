// The component text form: what the parser builds, the errors it names, and the mapping of a
// column's text onto editor kinds and properties.

#include "widgets/ComponentText.h"
#include "widgets/ComponentTextMapping.h"

#include <gtest/gtest.h>

namespace {

// One text strings the value forms together, so a single parse also shows that each form stops
// where the next property starts. That matters most for the ones that span lines: the joined
// string, the binary block, the list and the collection. The checks below go by position, so a
// property added to the middle of the text shifts both the indices and the line numbers they
// expect.
TEST(ComponentTextParser, ReadsEveryValueForm)
{
    const QString text = QStringLiteral("object col_CLIENTSNAME: TGridColumn\n"
                                        "  Caption = 'It''s '#1048#1084#1103 + \n"
                                        "    ' more'\n"
                                        "  Width = 120\n"
                                        "  Ratio = -1.5E2\n"
                                        "  Mask = $FF\n"
                                        "  Kind = bkText\n"
                                        "  Options = [coEditing, coFocusing]\n"
                                        "  Empty = []\n"
                                        "  Glyph.Data = {0A0b\n"
                                        "    FF}\n"
                                        "  Properties.Items.Strings = (\n"
                                        "    'one'\n"
                                        "    'two')\n"
                                        "  Properties.Buttons = <\n"
                                        "    item\n"
                                        "      Caption = 'A'\n"
                                        "    end\n"
                                        "    item\n"
                                        "    end>\n"
                                        "  object Inner: TThing\n"
                                        "    Tag = 1\n"
                                        "  end\n"
                                        "end\n");
    const TComponentObject object = ParseComponentText(text);
    EXPECT_EQ(object.Keyword, u"object");
    EXPECT_EQ(object.Name, u"col_CLIENTSNAME");
    EXPECT_EQ(object.ClassName, u"TGridColumn");
    // Fatal on purpose, because the checks below index up to p[9]. Only the object's own
    // properties count towards the ten: the Caption inside the item belongs to that item, and Tag
    // belongs to Inner.
    ASSERT_EQ(object.Properties.size(), 10);
    const auto& p = object.Properties;
    // The value is joined from three pieces. The doubled quote yields one quote in "It's ", the
    // codes 1048, 1084 and 1103 yield the letters И, м and я with no operator between them and the
    // quoted part, and the + carries the string over the line break to " more".
    EXPECT_EQ(p[0].Value.Text, QStringLiteral("It's Имя more"));
    EXPECT_EQ(p[1].Value.Integer, 120);
    EXPECT_DOUBLE_EQ(p[2].Value.Float, -150.0);
    // Hexadecimal lands in the same Integer field as a decimal number: $FF is 15 * 16 + 15 = 255.
    EXPECT_EQ(p[3].Value.Integer, 255);
    EXPECT_EQ(p[4].Value.Kind, TComponentValue::TKind::Identifier);
    EXPECT_EQ(p[5].Value.SetItems, (QStringList{"coEditing", "coFocusing"}));
    EXPECT_TRUE(p[6].Value.SetItems.isEmpty());
    EXPECT_EQ(p[7].Name, u"Glyph.Data");
    // The hex digits are split over two lines and mix upper and lower case, yet make one run of
    // bytes: 0A, 0b, FF.
    EXPECT_EQ(p[7].Value.Binary, QByteArray("\x0A\x0B\xFF", 3));
    ASSERT_EQ(p[8].Value.List.size(), 2);
    EXPECT_EQ(p[8].Value.List[1].Text, u"two");
    ASSERT_EQ(p[9].Value.Items.size(), 2);
    EXPECT_EQ(p[9].Value.Items[0].Properties[0].Value.Text, u"A");
    EXPECT_EQ(p[9].Line, 15);
    ASSERT_EQ(object.Children.size(), 1);
    EXPECT_EQ(object.Children[0].Name, u"Inner");
    EXPECT_EQ(object.Children[0].Line, 21);
}

TEST(ComponentTextParser, ReadsPropertiesWithoutTheObjectFrame)
{
    // Bare property lines are accepted as a whole text, with no object header and no closing end.
    // The mapping tests further down rely on this for most of their input.
    const TComponentObject object = ParseComponentText(QStringLiteral("PropertiesClassName = 'TMemoProperties'\nWidth = 3"));
    ASSERT_EQ(object.Properties.size(), 2);
    EXPECT_EQ(object.Properties[1].Line, 2);
}

// One failing text and what its error must say. Line counts from 1 within Text, and Fragment is a
// piece of the expected message in UTF-8. The parser test and the mapping test share this type.
struct TBadText {
    const char* Text;
    int Line;
    const char* Fragment;
};

TEST(ComponentTextParser, NamesTheLineOfTextThatDoesNotParse)
{
    const TBadText cases[] = {
        {"object A: TB\n  Width = 1\n", 3, "'end'"},
        {"object A: TB\n  Width 1\nend", 2, "'='"},
        {"object A: TB\n  Caption = 'open\nend", 2, "не закрыта"},
        {"object A: TB\n  Caption = #99999999\nend", 2, "#"},
        {"object A: TB\n  Caption = #55296\nend", 2, "#"},
        {"object A: TB\n  Data = {0A0}\nend", 2, "нечётное"},
        {"object A: TB\n  Data = {0AZZ}\nend", 2, "двоичных"},
        {"object A: TB\n  Data = {0A\n", 2, "'}'"},
        {"object A: TB\n  S = [a, ]\nend", 2, "множества"},
        {"object A: TB\n  L = ('a'\nend", 3, "')' (чтобы закрыть '(' в строке 2)"},
        {"object A: TB\n  C = <\n  item\n  Tag = 1\n>\nend", 5, "имя свойства"},
        {"object A: TB\n  C = <x>\nend", 2, "'item'"},
        {"object A: TB\n  Caption = 'a' +\n  12\nend", 3, "'+'"},
        {"object A: TB\n  Width = 12abc\nend", 2, "число"},
        {"object A: TB\n  Width = \nend", 3, "значение"},
        {"object A: TB\nend\nend", 3, "конец текста"},
        {"object : TB\nend", 1, "имя"},
        {"Width = $\n", 1, "шестнадцатеричное"},
        {"= 1", 1, "имя свойства"},
    };
    for (const TBadText& bad : cases) {
        SCOPED_TRACE(bad.Text);
        try {
            ParseComponentText(QString::fromUtf8(bad.Text));
            // Reached only when the parse returned normally. The failure is not fatal, so the
            // remaining texts are still tried, and SCOPED_TRACE adds the text at hand to the
            // output.
            ADD_FAILURE() << "no error";
        } catch (const EComponentTextError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("строка %1:").arg(bad.Line))) << error.what();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(bad.Fragment))) << error.what();
        }
    }
}

TEST(ComponentTextParser, RefusesNestingBeyondItsDepthWithoutCrashing)
{
    // A parser that calls itself for each bracket with no limit would run out of stack long before
    // 100000 levels, and a stack overflow ends the whole test program instead of reaching
    // EXPECT_THROW. The error therefore has to come while the nesting is still shallow enough to
    // unwind.
    QString deep = QStringLiteral("A = ");
    for (int i = 0; i < 100000; ++i)
        deep += u'(';
    EXPECT_THROW(ParseComponentText(deep), EComponentTextError);
    QString objects;
    // No object here is ever closed, so each one opens inside the one before it. This reaches the
    // depth through child objects instead of brackets inside a value.
    for (int i = 0; i < 5000; ++i)
        objects += QStringLiteral("object A: T\n");
    EXPECT_THROW(ParseComponentText(objects), EComponentTextError);
}

TEST(ComponentTextParser, SurvivesEveryPrefixOfAValidText)
{
    const QString text = QStringLiteral("object A: TB\n  C = 'x'#13#10 + 'y'\n  S = [a, b]\n  L = (1 2.5 'z')\n"
                                        "  D = {00FF}\n  I = <\n    item\n      V = True\n    end>\nend\n");
    // The cuts fall everywhere, including inside a quoted string, after a lone #, between two hex
    // digits and in the middle of a collection, and length 0 gives the empty text. A prefix may
    // parse or raise EComponentTextError; another exception type would escape the catch and fail
    // the test. The full text is left out of the loop because it has a stricter demand, checked
    // after it.
    for (int length = 0; length < text.size(); ++length) {
        try {
            ParseComponentText(text.left(length));
        } catch (const EComponentTextError&) {
        }
    }
    EXPECT_NO_THROW(ParseComponentText(text));
}

// --- The mapping onto editor kinds

TEST(ComponentTextMapping, ChoosesTheEditorClassAndItsProperties)
{
    // The text is split by prefix: names beginning with "Properties." go to the editor properties,
    // while Caption, Width and Options.Editing describe the column. PropertiesClassName picks the
    // editor kind, which in turn decides whether Buttons and ReadOnly are allowed at all.
    const TComponentTextResult result = ApplyComponentText(QStringLiteral("object col_X: TGridColumn\n"
                                                                          "  PropertiesClassName = 'TButtonEditProperties'\n"
                                                                          "  Properties.Buttons = <\n"
                                                                          "    item\n"
                                                                          "      Caption = 'Find'\n"
                                                                          "      Kind = bkText\n"
                                                                          "    end\n"
                                                                          "    item\n"
                                                                          "      Default = True\n"
                                                                          "      Kind = bkEllipsis\n"
                                                                          "    end>\n"
                                                                          "  Properties.ReadOnly = True\n"
                                                                          "  Caption = 'Phone'\n"
                                                                          "  Width = 90\n"
                                                                          "  Options.Editing = False\n"
                                                                          "end"),
                                                           TEditProperties{});
    EXPECT_EQ(result.Properties.Kind, TEditorKind::ButtonEdit);
    ASSERT_EQ(result.Properties.Buttons.size(), 2);
    EXPECT_EQ(result.Properties.Buttons[0].Caption, u"Find");
    EXPECT_EQ(result.Properties.Buttons[0].Kind, TEditButtonKind::Text);
    EXPECT_TRUE(result.Properties.Buttons[1].Default);
    EXPECT_TRUE(result.Properties.ReadOnly);
    // The column's fields are optional, so that a property absent from the text can be told from
    // one that was set. Each fallback differs from the expected value, as with Editing, which
    // falls back to true where false is expected, so an unset field fails the check. Visible is
    // not in the text and has to stay unset.
    EXPECT_EQ(result.Column.Caption.value_or(QString()), u"Phone");
    EXPECT_EQ(result.Column.Width.value_or(0), 90);
    EXPECT_EQ(result.Column.Editing.value_or(true), false);
    EXPECT_FALSE(result.Column.Visible.has_value());
}

TEST(ComponentTextMapping, ReadsTheTypicalPropertiesOfEachKind)
{
    struct TCase {
        const char* Text;
        std::function<void(const TEditProperties&)> Check;
    };
    // Each entry pairs a text with the check of its result. Values keep the type they were written
    // in, so a quoted 'Y' stays a string and a bare 0 becomes an integer.
    const TCase cases[] = {
        {"PropertiesClassName = 'TSpinEditProperties'\nProperties.MinValue = -5\nProperties.MaxValue = 10.5\n"
         "Properties.Increment = 0.5\nProperties.ValueType = vtFloat",
         [](const TEditProperties& p) {
             EXPECT_EQ(p.Kind, TEditorKind::SpinEdit);
             EXPECT_EQ(p.MinValue, -5);
             EXPECT_EQ(p.MaxValue, 10.5);
             EXPECT_EQ(p.Increment, 0.5);
             EXPECT_EQ(p.ValueType, TSpinValueType::Float);
         }},
        {"PropertiesClassName = 'TxyCurrencyEditProperties'\nProperties.DisplayFormat = ',0.00 '#8381",
         [](const TEditProperties& p) {
             EXPECT_EQ(p.Kind, TEditorKind::CurrencyEdit);
             EXPECT_EQ(p.DisplayFormat, QStringLiteral(",0.00 ₽"));
         }},
        {"PropertiesClassName = 'TCheckBoxProperties'\nProperties.ValueChecked = 'Y'\nProperties.ValueUnchecked = 0",
         [](const TEditProperties& p) {
             EXPECT_EQ(p.ValueChecked, TVariant("Y"));
             EXPECT_EQ(p.ValueUnchecked, TVariant(qint64(0)));
         }},
        {"PropertiesClassName = 'TImageComboBoxProperties'\nProperties.Images = Fmain.ILBar16\n"
         "Properties.Items = <\n item\n  Description = 'Low'\n  ImageIndex = 3\n  Value = 1\n end>",
         [](const TEditProperties& p) {
             ASSERT_EQ(p.ImageItems.size(), 1);
             EXPECT_EQ(p.ImageItems[0].Description, u"Low");
             EXPECT_EQ(p.ImageItems[0].ImageIndex, 3);
             EXPECT_EQ(p.ImageItems[0].Value, TVariant(qint64(1)));
             // An unquoted dotted name is read as one identifier and kept as text; only the name
             // is stored here.
             EXPECT_EQ(p.ImagesName, u"Fmain.ILBar16");
         }},
        {"PropertiesClassName = 'TComboBoxProperties'\nProperties.DropDownListStyle = lsEditList\n"
         "Properties.Items.Strings = (\n 'a'\n 'b')",
         [](const TEditProperties& p) {
             EXPECT_FALSE(p.DropDownListStyle);
             EXPECT_EQ(p.Items, (QStringList{"a", "b"}));
         }},
        {"PropertiesClassName = 'TImageProperties'\nProperties.GraphicClassName = 'TPngImage'\nProperties.Stretch = False",
         [](const TEditProperties& p) {
             EXPECT_EQ(p.GraphicFormat, TPictureFormat::Png);
             EXPECT_FALSE(p.Stretch);
         }},
        {"PropertiesClassName = 'TLookupComboBoxProperties'\nProperties.ListColumns = <\n item\n  FieldName = 'NAME'\n end\n"
         " item\n  FieldName = 'CITY'\n end>\nProperties.DropDownSizeable = False",
         [](const TEditProperties& p) {
             // The collection of columns is flattened into one string, its field names joined by
             // semicolons in the order of the items.
             EXPECT_EQ(p.ListFieldNames, u"NAME;CITY");
             EXPECT_FALSE(p.DropDownSizeable);
             // The text names no key field, so this value must be there without being asked for.
             EXPECT_EQ(p.KeyFieldNames, u"ID");
         }},
        {"PropertiesClassName = 'TDateEditProperties'\nProperties.Kind = ckDateTime",
         [](const TEditProperties& p) { EXPECT_TRUE(p.ShowTime); }},
    };
    for (const TCase& entry : cases) {
        SCOPED_TRACE(entry.Text);
        // Each text is applied to a fresh TEditProperties, so nothing set by one entry can help
        // the next one pass.
        entry.Check(ApplyComponentText(QString::fromUtf8(entry.Text), TEditProperties{}).Properties);
    }
}

TEST(ComponentTextMapping, KeepsTheKindWhenNoClassIsNamed)
{
    TEditProperties memo;
    memo.Kind = TEditorKind::Memo;
    // The second argument is the starting point that the text changes. With no PropertiesClassName
    // the kind comes from it, and WordWrap is looked up among the properties of a memo.
    const TEditProperties result = ApplyComponentText(QStringLiteral("Properties.WordWrap = False"), memo).Properties;
    EXPECT_EQ(result.Kind, TEditorKind::Memo);
    EXPECT_FALSE(result.WordWrap);
}

TEST(ComponentTextMapping, NamesTheLineOfAPropertyThatDoesNotExist)
{
    const TBadText cases[] = {
        {"PropertiesClassName = 'TTextEditProperties'\nProperties.Buttons = <>", 2, "нет свойства Buttons"},
        {"PropertiesClassName = 'TMemoProperties'\n\nProperties.MinValue = 1", 3, "нет свойства MinValue"},
        {"PropertiesClassName = 'TNoSuchProperties'", 1, "TNoSuchProperties"},
        {"Properties.Nonsense = 1", 1, "Nonsense"},
        {"Colour = clRed", 1, "у колонки нет свойства Colour"},
        {"Width = 'wide'", 1, "целое"},
        {"Visible = Maybe", 1, "True или False"},
        {"PropertiesClassName = 'TSpinEditProperties'\nProperties.ValueType = vtText", 2, "vtInt"},
        {"PropertiesClassName = 'TButtonEditProperties'\nProperties.Buttons = <\nitem\nColour = 1\nend>", 4, "кнопки"},
        {"PropertiesClassName = 'TImageProperties'\nProperties.GraphicClassName = 'TBitmap'", 2, "JPEG"},
        {"object A: TB\n  object C: TD\n  end\nend", 2, "вложенных"},
        {"object A: TB\n  Width = \nend", 3, "значение"},
    };
    for (const TBadText& bad : cases) {
        SCOPED_TRACE(bad.Text);
        try {
            ApplyComponentText(QString::fromUtf8(bad.Text), TEditProperties{});
            ADD_FAILURE() << "no error";
        } catch (const EComponentTextError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("строка %1:").arg(bad.Line))) << error.what();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(bad.Fragment))) << error.what();
        }
    }
}

}  // namespace
