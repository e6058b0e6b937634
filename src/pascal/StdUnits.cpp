// The standard units, declared through the same host interface a host uses.

#include "pascal/StdUnits.h"

#include "pascal/PascalEngine.h"
#include "pascal/Nodes.h"
#include "util/DateTime.h"
#include "util/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace Pascal {

namespace {

// what a string list raises, as scripts know it; their EListError handlers catch it too
GMD_DECLARE_EXCEPTION(EStringListError, EListError)

// ---- Classes: TStrings, TStringList, TList ------------------------------------------------

enum TDuplicates { dupIgnore, dupAccept, dupError };

// The state behind a script's TStrings or TStringList object. Items and Objects are parallel,
// entry k of one belonging to entry k of the other, so any change in the number or order of items
// has to be made to both. InsertItem, RemoveItem, ClearItems and Sort do that, and the script
// methods registered further down mostly go through them.
struct TStringListData {
    QStringList Items;
    std::vector<TRef<THeap>> Objects;  // the object of each item (AddObject), as many as Items
    // While true, Items must stay in the order Compare defines, because IndexOf and Add then rely
    // on the binary search in Find. Setting the flag does not sort by itself; the Sorted property
    // calls Sort first.
    bool Sorted = false;
    // Holds a TDuplicates value. Add consults it only when the list is sorted; an unsorted list
    // takes equal strings whatever it says.
    int Duplicates = dupIgnore;
    // Decides what counts as equal for searching, sorting, duplicates and name lookup alike, since
    // they all go through Compare. A sorted list must be sorted again when it changes.
    bool CaseSensitive = false;
    QChar Delimiter = u',';
    QChar NameValueSeparator = u'=';
    // Used with Delimiter by the DelimitedText property. CommaText ignores both fields and works
    // with a comma and the non-strict rules.
    bool StrictDelimiter = false;

    // The caller guarantees 0 <= at <= Items.size(), as nothing is checked here. Neither is the
    // sort order: Add passes the place found by Find, and the script's Insert refuses sorted lists
    // beforehand.
    void InsertItem(int at, const QString& s, THeap* object = nullptr)
    {
        Items.insert(at, s);
        Objects.insert(Objects.begin() + at, TRef<THeap>(object));
    }
    // Expects an index already checked. Closing the gap in both containers keeps every later
    // object beside its string.
    void RemoveItem(int at)
    {
        Items.removeAt(at);
        Objects.erase(Objects.begin() + at);
    }
    void ClearItems()
    {
        Items.clear();
        Objects.clear();
    }

    int Compare(const QString& a, const QString& b) const
    {
        return QString::compare(a, b, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    // Binary search of a sorted list: true when found, index of the item or of its place.
    bool Find(const QString& s, int& index) const
    {
        // On a match the search goes on to the left, so index ends at the first of several equal
        // items. Looking for b in a, b, b, c hits index 1, then tries index 0 and stops with lo =
        // 1. With no match lo is the place that keeps the order: b in a, c gives 1. An empty list
        // skips the loop and gives index 0 and false.
        int lo = 0, hi = Items.size() - 1;
        bool found = false;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            int c = Compare(Items[mid], s);
            if (c < 0)
                lo = mid + 1;
            else {
                hi = mid - 1;
                if (c == 0)
                    found = true;
            }
        }
        index = lo;
        return found;
    }
    // Returns the first equal item on both paths, since Find also settles on the leftmost match;
    // -1 means not found.
    int IndexOf(const QString& s) const
    {
        if (Sorted) {
            int i;
            return Find(s, i) ? i : -1;
        }
        for (int i = 0; i < Items.size(); ++i)
            if (Compare(Items[i], s) == 0)
                return i;
        return -1;
    }
    // Returns the index where the string now stands, which in a sorted list depends on its order
    // and not on when it was added. This is also the way SetText, SetDelimitedText, Assign and
    // AddStrings fill a list, so sorting and the duplicate rule apply to them too.
    int Add(const QString& s, THeap* object = nullptr)
    {
        if (!Sorted) {
            InsertItem(Items.size(), s, object);
            return Items.size() - 1;
        }
        int i;
        if (Find(s, i)) {
            // The existing item is kept as it is, with its own object; the object passed in is not
            // stored. With case ignored, adding ABC to a list holding abc returns the index of
            // abc.
            if (Duplicates == dupIgnore)
                return i;
            if (Duplicates == dupError)
                throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        }
        // With dupAccept an equal string goes in front of those already there, because Find gave
        // the index of the first one.
        InsertItem(i, s, object);
        return i;
    }
    // Sorts a list of indexes instead of the strings, so that one permutation can be applied to
    // both containers. Items b, a, c give the order 1, 0, 2, and strings and objects are then
    // copied out in that order. The sort is stable, so strings that compare equal keep their
    // relative order. The Sorted flag is left alone.
    void Sort()
    {
        std::vector<int> order(Items.size());
        for (int i = 0; i < Items.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(Items[a], Items[b]) < 0; });
        QStringList items;
        std::vector<TRef<THeap>> objects;
        for (int i : order) {
            items.append(Items[i]);
            objects.push_back(Objects[i]);
        }
        Items = std::move(items);
        Objects = std::move(objects);
    }
    // Takes the script's 64-bit integer, so a huge index is rejected before callers narrow it to
    // int. An index equal to the count is refused as well; Insert, where that means appending, has
    // its own test.
    void Check(qint64 index) const
    {
        if (index < 0 || index >= Items.size())
            throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
    // Splits at the first separator, as ValueOf does: a=b=c has the name a and the value b=c. An
    // item without a separator has neither, and both functions return an empty string.
    QString NameOf(const QString& item) const
    {
        int p = item.indexOf(NameValueSeparator);
        return p < 0 ? QString() : item.left(p);
    }
    QString ValueOf(const QString& item) const
    {
        int p = item.indexOf(NameValueSeparator);
        return p < 0 ? QString() : item.mid(p + 1);
    }
    // Scans from the start even when the list is sorted, because the order is that of whole items
    // and not of names. Items without a separator are skipped, so an empty name matches only an
    // item that begins with the separator.
    int IndexOfName(const QString& name) const
    {
        for (int i = 0; i < Items.size(); ++i) {
            int p = Items[i].indexOf(NameValueSeparator);
            if (p >= 0 && Compare(Items[i].left(p), name) == 0)
                return i;
        }
        return -1;
    }
    // Every line gets a line feed, the last one too. SetText takes exactly one off again, so a
    // list ending in an empty item survives the round trip: a and an empty string become a, LF, LF
    // and are read back as two items.
    QString Text() const
    {
        QString t;
        for (const QString& s : Items) {
            t += s;
            t += '\n';
        }
        return t;
    }
    void SetText(const QString& text)
    {
        ClearItems();
        QString t = text;
        // CR LF pairs have to be replaced before single CRs; the other way round each pair would
        // turn into two line breaks and add an empty line.
        t.replace("\r\n", "\n").replace('\r', '\n');
        if (t.endsWith('\n'))
            t.chop(1);
        // Splitting an empty string would yield one empty line, so empty text is kept apart and
        // leaves the list empty. A text of just one line break does give one empty item.
        if (!text.isEmpty())
            for (const QString& line : t.split('\n'))
                Add(line);
    }
    // The items joined by the delimiter; items with a delimiter, a quote (or, unless the delimiter
    // is strict, a space or control character) are quoted, doubling their quotes.
    QString DelimitedText(QChar delim, bool strict) const
    {
        QStringList parts;
        for (const QString& s : Items) {
            // An empty item is quoted unless the delimiter is strict, where it is written as
            // nothing between two delimiters. In the non-strict comma form, the items a b, c"d and
            // an empty one come out as "a b","c""d","".
            bool quote = (s.isEmpty() && !strict) || std::any_of(s.begin(), s.end(), [&](QChar c) {
                             return c == delim || c == '"' || (!strict && c.unicode() <= ' ');
                         });
            parts.append(quote ? "\"" + QString(s).replace("\"", "\"\"") + "\"" : s);
        }
        return parts.join(delim);
    }
    QString CommaText() const { return DelimitedText(u',', false); }
    // Splits at the delimiter (and, unless it is strict, at spaces and control characters);
    // a quoted item may hold either, a doubled quote standing for one.
    void SetDelimitedText(const QString& text, QChar delim, bool strict)
    {
        ClearItems();
        // The one test for where an unquoted item ends. In non-strict mode a blank ends an item
        // just as the delimiter does, so a b,c gives three items; in strict mode it gives a b and
        // c.
        auto separator = [&](QChar c) { return c == delim || (!strict && c.unicode() <= ' '); };
        int i = 0, n = text.size();
        while (i < n) {
            // Blanks in front of an item are dropped, but never the delimiter, which may itself be
            // a space or a tab. If only blanks were left, the loop ends without adding an item.
            if (!strict)
                while (i < n && text[i].unicode() <= ' ' && text[i] != delim)
                    ++i;
            if (i >= n)
                break;
            QString item;
            if (text[i] == '"') {
                ++i;
                // Reads up to the closing quote, taking separators as plain text. A quote that is
                // never closed takes the rest of the text.
                while (i < n) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            item += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += text[i++];
                }
                // Text directly after the closing quote, up to the next separator, still belongs
                // to the item: "a"b is read as ab.
                while (i < n && !separator(text[i]))
                    item += text[i++];
            } else {
                while (i < n && !separator(text[i]))
                    item += text[i++];
            }
            Add(item);
            // Steps over blanks between an item and its delimiter. Without this, a , b would find
            // the comma at the start of the next round and take it for an additional empty item.
            if (!strict)
                while (i < n && text[i].unicode() <= ' ' && text[i] != delim)
                    ++i;
            // At most one delimiter is consumed per round, so two in a row produce an empty item
            // between them. A text of two commas gives three empty items, the last one added here.
            if (i < n && text[i] == delim) {
                ++i;
                if (i >= n)
                    Add(QString());  // a trailing delimiter ends with an empty item
            }
        }
    }
    void SetCommaText(const QString& text) { SetDelimitedText(text, u',', false); }
};

// Works by throwing, so callers put it ahead of touching the file system. The setting is asked for
// at each call and not when the units are declared.
void CheckFileAccess(TCallInfo& info)
{
    auto* engine = static_cast<TPascalEngine*>(info.Context().Engine);
    if (engine && !engine->FileAccess())
        throw EInOutError(QStringLiteral("File access is disabled"));
}

// Gets the list that the Create constructor attached to the script object. The methods below start
// here, so using an object without a list raises a script exception instead of following a null
// pointer. The reference is only borrowed for the call.
TStringListData& List(TCallInfo& info)
{
    auto* d = info.ExternalAs<TStringListData>();
    if (!d)
        throw Exception(QStringLiteral("String list not created"));
    return *d;
}

// Declared early because AddObject and the Objects property need it; the definition follows with
// TList.
THeap* ObjectArg(TCallInfo& info, const QString& name);

// Registers TStrings with all its members and TStringList as a descendant. The callbacks hold no
// list of their own: each gets it from the call through List and reads its arguments by the names
// declared beside it, so a renamed parameter must be renamed in the callback too.
void DeclareStrings(TPascalUnit& u)
{
    u.AddEnumeration("TDuplicates", {{"dupIgnore", dupIgnore}, {"dupAccept", dupAccept}, {"dupError", dupError}});
    THostClass& s = u.AddClass("TStrings");
    // Shared by both classes, so a TStringList carries the same data type and the methods
    // registered for TStrings work on it unchanged.
    auto create = [](TCallInfo& i) { i.SetExternal(std::make_shared<TStringListData>()); };
    s.AddConstructor("Create", {}, create);
    s.AddMethod("Add", {Param("S", "String")}, "Integer",
                [](TCallInfo& i) { i.SetResult(qint64(List(i).Add(i.Value("S").AsString()))); });
    s.AddMethod("Append", {Param("S", "String")}, "", [](TCallInfo& i) { List(i).Add(i.Value("S").AsString()); });
    // A sorted list decides the place of a string itself, so a chosen position is refused. The
    // index may equal the count, which appends: with three items 0 to 3 are valid.
    s.AddMethod("Insert", {Param("Index", "Integer"), Param("S", "String")}, "", [](TCallInfo& i) {
        auto& l = List(i);
        qint64 at = i.Value("Index").AsInteger();
        if (l.Sorted)
            throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
        if (at < 0 || at > l.Items.size())
            throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(at));
        l.InsertItem(int(at), i.Value("S").AsString());
    });
    s.AddMethod("Delete", {Param("Index", "Integer")}, "", [](TCallInfo& i) {
        auto& l = List(i);
        qint64 at = i.Value("Index").AsInteger();
        l.Check(at);
        l.RemoveItem(int(at));
    });
    s.AddMethod("Clear", {}, "", [](TCallInfo& i) { List(i).ClearItems(); });
    // Both indexes are checked before anything is swapped, so a bad second index leaves the list
    // untouched.
    s.AddMethod("Exchange", {Param("Index1", "Integer"), Param("Index2", "Integer")}, "", [](TCallInfo& i) {
        auto& l = List(i);
        qint64 a = i.Value("Index1").AsInteger(), b = i.Value("Index2").AsInteger();
        l.Check(a);
        l.Check(b);
        l.Items.swapItemsAt(int(a), int(b));
        std::swap(l.Objects[size_t(a)], l.Objects[size_t(b)]);
    });
    // Equal indexes return before any check and change nothing.
    s.AddMethod("Move", {Param("CurIndex", "Integer"), Param("NewIndex", "Integer")}, "", [](TCallInfo& i) {
        auto& l = List(i);
        qint64 from = i.Value("CurIndex").AsInteger(), to = i.Value("NewIndex").AsInteger();
        if (from == to)
            return;
        l.Check(from);
        l.Check(to);
        if (l.Sorted)
            throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
        // NewIndex is the item's final position. Erasing and then inserting at the same number has
        // the same effect on the objects: moving 0 to 2 in a, b, c, d gives b, c, a, d on both
        // sides, with no correction for the gap.
        l.Items.move(int(from), int(to));
        // A handle of its own keeps hold of the object while the list's handle is erased.
        TRef<THeap> object = l.Objects[size_t(from)];
        l.Objects.erase(l.Objects.begin() + from);
        l.Objects.insert(l.Objects.begin() + to, object);
    });
    // Assign and AddStrings copy the items of another string list, with their objects
    auto source = [](TCallInfo& i, const char* name) -> TStringListData& {
        // The cast relies on the named parameter being declared as TStrings, so use this helper
        // only for such parameters.
        auto* d = static_cast<TStringListData*>(i.ExternalOf(QLatin1String(name)).get());
        if (!d)
            throw Exception(QStringLiteral("String list not created"));
        return *d;
    };
    s.AddMethod("Assign", {Param("Source", "TStrings")}, "", [source](TCallInfo& i) {
        // the list is cleared first, so assigning a list to itself empties it (as the classic
        // library does)
        auto& l = List(i);
        // The source is copied before the list is cleared. Only strings and objects are taken
        // over; the target keeps its own flags and, as the items go through Add, its own order and
        // duplicate rule.
        TStringListData copy = &source(i, "Source") == &l ? TStringListData() : source(i, "Source");
        l.ClearItems();
        for (int k = 0; k < copy.Items.size(); ++k)
            l.Add(copy.Items[k], copy.Objects[size_t(k)].Get());
    });
    s.AddMethod("AddStrings", {Param("Strings", "TStrings")}, "", [source](TCallInfo& i) {
        // Iterating over a copy lets a list be added to itself: the loop runs over the count from
        // before the call, so an unsorted list of two ends with four items instead of growing
        // without end.
        TStringListData copy = source(i, "Strings");
        auto& l = List(i);
        for (int k = 0; k < copy.Items.size(); ++k)
            l.Add(copy.Items[k], copy.Objects[size_t(k)].Get());
    });
    s.AddMethod("IndexOf", {Param("S", "String")}, "Integer",
                [](TCallInfo& i) { i.SetResult(qint64(List(i).IndexOf(i.Value("S").AsString()))); });
    s.AddMethod("IndexOfName", {Param("Name", "String")}, "Integer",
                [](TCallInfo& i) { i.SetResult(qint64(List(i).IndexOfName(i.Value("Name").AsString()))); });
    s.AddMethod("Sort", {}, "", [](TCallInfo& i) { List(i).Sort(); });
    // Index is written back in both cases. When the result is False it holds the place where the
    // string would have to be inserted.
    s.AddMethod("Find", {Param("S", "String"), VarParam("Index", "Integer")}, "Boolean", [](TCallInfo& i) {
        int at = 0;
        bool found = List(i).Find(i.Value("S").AsString(), at);
        i.SetValue("Index", qint64(at));
        i.SetResult(found);
    });
    s.AddMethod("LoadFromFile", {Param("FileName", "String")}, "", [](TCallInfo& i) {
        CheckFileAccess(i);
        QString name = i.Value("FileName").AsString();
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(name, f.errorString()));
        // The list is cleared only inside SetText, after the file was opened, so a failure to open
        // keeps the old items. The content is read as UTF-8.
        List(i).SetText(QString::fromUtf8(f.readAll()));
    });
    s.AddMethod("SaveToFile", {Param("FileName", "String")}, "", [](TCallInfo& i) {
        CheckFileAccess(i);
        QString name = i.Value("FileName").AsString();
        // QSaveFile writes to a temporary file and puts it in place of the target on commit, so a
        // failed save leaves an existing file as it was. A failed write also makes commit return
        // false, which is why the result of write is not looked at.
        QSaveFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, f.errorString()));
        f.write(List(i).Text().toUtf8());
        if (!f.commit())
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, f.errorString()));
    });
    s.AddProperty("Count", "Integer", [](TCallInfo& i) { i.SetResult(qint64(List(i).Items.size())); }, {});
    s.AddProperty(
        "Strings", "String",
        [](TCallInfo& i) {
            auto& l = List(i);
            qint64 at = i.Value("Index").AsInteger();
            l.Check(at);
            i.SetResult(l.Items[int(at)]);
        },
        [](TCallInfo& i) {
            auto& l = List(i);
            qint64 at = i.Value("Index").AsInteger();
            l.Check(at);
            l.Items[int(at)] = i.Value("Value").AsString();
        },
        {Param("Index", "Integer")}, true);
    s.AddProperty("Names", "String",
                  [](TCallInfo& i) {
                      auto& l = List(i);
                      qint64 at = i.Value("Index").AsInteger();
                      l.Check(at);
                      i.SetResult(l.NameOf(l.Items[int(at)]));
                  },
                  {}, {Param("Index", "Integer")});
    s.AddProperty(
        "ValueFromIndex", "String",
        [](TCallInfo& i) {
            auto& l = List(i);
            qint64 at = i.Value("Index").AsInteger();
            l.Check(at);
            i.SetResult(l.ValueOf(l.Items[int(at)]));
        },
        [](TCallInfo& i) {
            auto& l = List(i);
            qint64 at = i.Value("Index").AsInteger();
            l.Check(at);
            // The name is taken from the present item and only the value changes: with a=1,
            // assigning 2 gives a=2. The object stays with the item.
            QString name = l.NameOf(l.Items[int(at)]);
            l.Items[int(at)] = name + l.NameValueSeparator + i.Value("Value").AsString();
        },
        {Param("Index", "Integer")});
    s.AddMethod("AddObject", {Param("S", "String"), Param("AObject", "TObject")}, "Integer",
                [](TCallInfo& i) { i.SetResult(qint64(List(i).Add(i.Value("S").AsString(), ObjectArg(i, "AObject")))); });
    s.AddProperty(
        "Objects", "TObject",
        [](TCallInfo& i) {
            auto& l = List(i);
            qint64 at = i.Value("Index").AsInteger();
            l.Check(at);
            i.ResultScriptObject = l.Objects[size_t(at)].Get();
        },
        [](TCallInfo& i) {
            auto& l = List(i);
            qint64 at = i.Value("Index").AsInteger();
            l.Check(at);
            l.Objects[size_t(at)] = TRef<THeap>(ObjectArg(i, "Value"));
        },
        {Param("Index", "Integer")});
    s.AddProperty(
        "Delimiter", "Char", [](TCallInfo& i) { i.SetResult(QString(List(i).Delimiter)); },
        [](TCallInfo& i) {
            QString v = i.Value("Value").AsString();
            // An empty string has no character to take, so the current delimiter stays. Of a
            // longer string only the first character counts. NameValueSeparator behaves the same
            // way.
            if (!v.isEmpty())
                List(i).Delimiter = v[0];
        });
    s.AddProperty(
        "NameValueSeparator", "Char", [](TCallInfo& i) { i.SetResult(QString(List(i).NameValueSeparator)); },
        [](TCallInfo& i) {
            QString v = i.Value("Value").AsString();
            if (!v.isEmpty())
                List(i).NameValueSeparator = v[0];
        });
    s.AddProperty(
        "StrictDelimiter", "Boolean", [](TCallInfo& i) { i.SetResult(List(i).StrictDelimiter); },
        [](TCallInfo& i) { List(i).StrictDelimiter = i.Value("Value").AsBoolean(); });
    s.AddProperty(
        "DelimitedText", "String",
        [](TCallInfo& i) {
            auto& l = List(i);
            i.SetResult(l.DelimitedText(l.Delimiter, l.StrictDelimiter));
        },
        [](TCallInfo& i) {
            auto& l = List(i);
            l.SetDelimitedText(i.Value("Value").AsString(), l.Delimiter, l.StrictDelimiter);
        });
    s.AddProperty(
        "Values", "String",
        [](TCallInfo& i) {
            auto& l = List(i);
            // A missing name and an item with nothing after its separator both read as an empty
            // string; IndexOfName tells them apart.
            int at = l.IndexOfName(i.Value("Name").AsString());
            i.SetResult(at < 0 ? QString() : l.ValueOf(l.Items[at]));
        },
        [](TCallInfo& i) {
            auto& l = List(i);
            QString name = i.Value("Name").AsString(), value = i.Value("Value").AsString();
            int at = l.IndexOfName(name);
            // Assigning an empty value deletes the item, with its object, or does nothing if the
            // name is absent. Values therefore never writes an item such as a= with no value.
            if (value.isEmpty()) {
                if (at >= 0)
                    l.RemoveItem(at);
                return;
            }
            // A new name goes through Add and so takes its place in a sorted list. An existing
            // item is rewritten in place with the name as given here, so its spelling may change
            // in case.
            if (at < 0)
                l.Add(name + l.NameValueSeparator + value);
            else
                l.Items[at] = name + l.NameValueSeparator + value;
        },
        {Param("Name", "String")});
    s.AddProperty(
        "Text", "String", [](TCallInfo& i) { i.SetResult(List(i).Text()); },
        [](TCallInfo& i) { List(i).SetText(i.Value("Value").AsString()); });
    s.AddProperty(
        "CommaText", "String", [](TCallInfo& i) { i.SetResult(List(i).CommaText()); },
        [](TCallInfo& i) { List(i).SetCommaText(i.Value("Value").AsString()); });
    s.AddProperty(
        "Sorted", "Boolean", [](TCallInfo& i) { i.SetResult(List(i).Sorted); },
        [](TCallInfo& i) {
            auto& l = List(i);
            bool v = i.Value("Value").AsBoolean();
            // The items have to be in order before the flag goes up, since searches trust it from
            // then on. Clearing the flag leaves the present order as it is.
            if (v && !l.Sorted)
                l.Sort();
            l.Sorted = v;
        });
    s.AddProperty(
        "Duplicates", "TDuplicates", [](TCallInfo& i) { i.SetResult(qint64(List(i).Duplicates)); },
        [](TCallInfo& i) { List(i).Duplicates = int(i.Value("Value").AsInteger()); });
    s.AddProperty(
        "CaseSensitive", "Boolean", [](TCallInfo& i) { i.SetResult(List(i).CaseSensitive); },
        [](TCallInfo& i) {
            auto& l = List(i);
            l.CaseSensitive = i.Value("Value").AsBoolean();
            // The old order may be wrong under the new comparison, and the binary search would
            // then miss items, so a sorted list is sorted again.
            if (l.Sorted)
                l.Sort();
        });
    THostClass& sl = u.AddClass("TStringList", "TStrings");
    sl.AddConstructor("Create", {}, create);
}

// The state behind a script's TList: script objects only, where nil entries are allowed. It is a
// type apart from TStringListData, so its methods get it through ObjectList and not through List.
struct TListData {
    std::vector<TRef<THeap>> Items;
    void Check(qint64 index) const
    {
        // The size is cast to a signed type so that the comparison with a script index stays
        // signed.
        if (index < 0 || index >= qint64(Items.size()))
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
};

TListData& ObjectList(TCallInfo& info)
{
    auto* d = info.ExternalAs<TListData>();
    if (!d)
        throw Exception(QStringLiteral("List not created"));
    return *d;
}

// Finds an argument by name, ignoring case, and returns the object in its cell. The result is null
// for a nil argument and also for a name that is not among the arguments, so a misspelt name looks
// like nil. The pointer is borrowed; callers that store it wrap it in a TRef.
THeap* ObjectArg(TCallInfo& info, const QString& name)
{
    for (const auto& a : info.Arguments)
        if (a.Name.compare(name, Qt::CaseInsensitive) == 0)
            return a.Cell->H.Get();
    return nullptr;
}

void DeclareList(TPascalUnit& u)
{
    THostClass& l = u.AddClass("TList");
    l.AddConstructor("Create", {}, [](TCallInfo& i) { i.SetExternal(std::make_shared<TListData>()); });
    l.AddMethod("Add", {Param("Item", "TObject")}, "Integer", [](TCallInfo& i) {
        auto& d = ObjectList(i);
        d.Items.emplace_back(ObjectArg(i, "Item"));
        i.SetResult(qint64(d.Items.size() - 1));
    });
    l.AddMethod("Insert", {Param("Index", "Integer"), Param("Item", "TObject")}, "", [](TCallInfo& i) {
        auto& d = ObjectList(i);
        qint64 at = i.Value("Index").AsInteger();
        // Unlike Check, this accepts an index equal to the count, which appends the item.
        if (at < 0 || at > qint64(d.Items.size()))
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(at));
        d.Items.insert(d.Items.begin() + at, TRef<THeap>(ObjectArg(i, "Item")));
    });
    l.AddMethod("Delete", {Param("Index", "Integer")}, "", [](TCallInfo& i) {
        auto& d = ObjectList(i);
        qint64 at = i.Value("Index").AsInteger();
        d.Check(at);
        d.Items.erase(d.Items.begin() + at);
    });
    // Compares by identity: only the very same object matches, not one with equal content. Passing
    // nil finds the first nil entry.
    l.AddMethod("IndexOf", {Param("Item", "TObject")}, "Integer", [](TCallInfo& i) {
        auto& d = ObjectList(i);
        THeap* item = ObjectArg(i, "Item");
        qint64 r = -1;
        for (size_t k = 0; k < d.Items.size(); ++k)
            if (d.Items[k].Get() == item) {
                r = qint64(k);
                break;
            }
        i.SetResult(r);
    });
    l.AddMethod("Remove", {Param("Item", "TObject")}, "Integer", [](TCallInfo& i) {
        auto& d = ObjectList(i);
        THeap* item = ObjectArg(i, "Item");
        qint64 r = -1;
        for (size_t k = 0; k < d.Items.size(); ++k)
            if (d.Items[k].Get() == item) {
                r = qint64(k);
                // Only the first match is removed, and the result is the index it had before. The
                // loop must stop here, as the later items have moved down by one.
                d.Items.erase(d.Items.begin() + k);
                break;
            }
        i.SetResult(r);
    });
    l.AddMethod("Clear", {}, "", [](TCallInfo& i) { ObjectList(i).Items.clear(); });
    l.AddProperty("Count", "Integer", [](TCallInfo& i) { i.SetResult(qint64(ObjectList(i).Items.size())); }, {});
    l.AddProperty(
        "Items", "TObject",
        [](TCallInfo& i) {
            auto& d = ObjectList(i);
            qint64 at = i.Value("Index").AsInteger();
            d.Check(at);
            i.ResultScriptObject = d.Items[size_t(at)].Get();
        },
        [](TCallInfo& i) {
            auto& d = ObjectList(i);
            qint64 at = i.Value("Index").AsInteger();
            d.Check(at);
            d.Items[size_t(at)] = TRef<THeap>(ObjectArg(i, "Value"));
        },
        {Param("Index", "Integer")}, true);
}

// ---- dialogs, global variables, files, COM --------------------------------------------------

void DeclareDialogs(TPascalUnit& u)
{
    u.AddProcedure("ShowMessage", {Param("Msg", "String")},
                   [](TCallInfo& i) { Dialogs().ShowMessage(i.Value("Msg").AsString()); });
    u.AddFunction("InputBox", {Param("ACaption", "String"), Param("APrompt", "String"), Param("ADefault", "String")}, "String",
                  [](TCallInfo& i) {
                      i.SetResult(Dialogs().InputBox(i.Value("ACaption").AsString(), i.Value("APrompt").AsString(),
                                                     i.Value("ADefault").AsString()));
                  });
    u.AddFunction("InputQuery", {Param("ACaption", "String"), Param("APrompt", "String"), VarParam("Value", "String")}, "Boolean",
                  [](TCallInfo& i) {
                      QString value = i.Value("Value").AsString();
                      // The variable's present text goes in as the initial value. It is written
                      // back only on confirmation, so cancelling leaves the script's variable as
                      // it was.
                      bool ok = Dialogs().InputQuery(i.Value("ACaption").AsString(), i.Value("APrompt").AsString(), value);
                      if (ok)
                          i.SetValue("Value", value);
                      i.SetResult(ok);
                  });
}

// The callbacks capture the engine pointer, so the engine has to outlive this unit. Names are
// lowercased in every routine that takes one, which makes Counter and COUNTER the same variable; a
// new routine has to do the same to find them.
void DeclareGlobalVars(TPascalUnit& u, TPascalEngine* engine)
{
    u.AddFunction("ReadGlobalVar", {Param("Name", "String")}, "Variant",
                  [engine](TCallInfo& i) { i.SetResult(engine->GlobalVars().value(i.Value("Name").AsString().toLower())); });
    u.AddFunction("ReadGlobalVarDef", {Param("Name", "String"), Param("Default", "Variant")}, "Variant", [engine](TCallInfo& i) {
        QString name = i.Value("Name").AsString().toLower();
        // Tests for presence and not for an empty value, so a variable that was stored empty is
        // returned as stored and the default serves only for missing names.
        i.SetResult(engine->GlobalVars().contains(name) ? engine->GlobalVars().value(name) : i.Value("Default"));
    });
    u.AddProcedure("WriteGlobalVar", {Param("Name", "String"), Param("Value", "Variant")}, [engine](TCallInfo& i) {
        engine->GlobalVars().insert(i.Value("Name").AsString().toLower(), i.Value("Value"));
    });
    // True only if the variable existed, as remove reports whether it took anything out.
    u.AddFunction("DeleteGlobalVar", {Param("Name", "String")}, "Boolean",
                  [engine](TCallInfo& i) { i.SetResult(engine->GlobalVars().remove(i.Value("Name").AsString().toLower()) > 0); });
    u.AddProcedure("CleanupGlobalVars", {}, [engine](TCallInfo&) { engine->GlobalVars().clear(); });
}

// Stored scripts carry Windows paths: both separators end a folder name.
int LastPathSeparator(const QString& path) { return std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')); }

void DeclareFiles(TPascalUnit& u)
{
    // Every file function checks first whether the engine allows file access.
    auto str = [](TCallInfo& i, const char* n) {
        CheckFileAccess(i);
        return i.Value(QString::fromLatin1(n)).AsString();
    };
    u.AddFunction("FileExists", {Param("FileName", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QFileInfo(str(i, "FileName")).isFile()); });
    u.AddFunction("DirectoryExists", {Param("Directory", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QFileInfo(str(i, "Directory")).isDir()); });
    // Creates one level: the result is False if the parent folder is missing or the folder already
    // exists. ForceDirectories creates the missing parents too and counts an existing folder as
    // success.
    u.AddFunction("CreateDir", {Param("Dir", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QDir().mkdir(str(i, "Dir"))); });
    u.AddFunction("ForceDirectories", {Param("Dir", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QDir().mkpath(str(i, "Dir"))); });
    u.AddFunction("RemoveDir", {Param("Dir", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QDir().rmdir(str(i, "Dir"))); });
    u.AddFunction("DeleteFile", {Param("FileName", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QFile::remove(str(i, "FileName"))); });
    // Neither this nor CopyFile overwrites: Qt returns false when the target name already exists.
    u.AddFunction("RenameFile", {Param("OldName", "String"), Param("NewName", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QFile::rename(str(i, "OldName"), str(i, "NewName"))); });
    u.AddFunction("CopyFile", {Param("Source", "String"), Param("Dest", "String")}, "Boolean",
                  [str](TCallInfo& i) { i.SetResult(QFile::copy(str(i, "Source"), str(i, "Dest"))); });
    u.AddFunction("FileSize", {Param("FileName", "String")}, "Integer", [str](TCallInfo& i) {
        QFileInfo f(str(i, "FileName"));
        // A missing file and a folder both give -1, so 0 always stands for an empty file.
        i.SetResult(f.isFile() ? f.size() : qint64(-1));
    });
    u.AddFunction("ExtractFileName", {Param("FileName", "String")}, "String", [str](TCallInfo& i) {
        QString n = str(i, "FileName");
        i.SetResult(n.mid(LastPathSeparator(n) + 1));
    });
    u.AddFunction("ExtractFilePath", {Param("FileName", "String")}, "String", [str](TCallInfo& i) {
        QString n = str(i, "FileName");
        i.SetResult(n.left(LastPathSeparator(n) + 1));
    });
    u.AddFunction("ExtractFileExt", {Param("FileName", "String")}, "String", [str](TCallInfo& i) {
        QString n = str(i, "FileName");
        // The folder is cut off first so that a dot in its name is not taken for the extension:
        // v1.2/readme has none. The result includes the dot, and of several only the last counts,
        // so x.tar.gz gives .gz.
        n = n.mid(LastPathSeparator(n) + 1);
        int dot = n.lastIndexOf('.');
        i.SetResult(dot < 0 ? QString() : n.mid(dot));
    });
    u.AddFunction("ChangeFileExt", {Param("FileName", "String"), Param("Extension", "String")}, "String", [str](TCallInfo& i) {
        QString n = str(i, "FileName");
        int dot = n.lastIndexOf('.');
        // A dot at or before the last separator belongs to a folder. For v1.2/readme the dot is at
        // 2 and the separator at 4, so the new extension is appended instead of cutting the path
        // at the folder. Extension is added as given and must bring its own dot.
        if (dot <= LastPathSeparator(n))
            dot = -1;
        i.SetResult((dot < 0 ? n : n.left(dot)) + str(i, "Extension"));
    });
    u.AddFunction("IncludeTrailingPathDelimiter", {Param("Path", "String")}, "String", [str](TCallInfo& i) {
        QString p = str(i, "Path");
        i.SetResult(p.endsWith('/') ? p : p + '/');
    });
    u.AddFunction("ExcludeTrailingPathDelimiter", {Param("Path", "String")}, "String", [str](TCallInfo& i) {
        QString p = str(i, "Path");
        // Removes repeated slashes but stops at one character, so the root folder / stays what it
        // is.
        while (p.size() > 1 && p.endsWith('/'))
            p.chop(1);
        i.SetResult(p);
    });
    u.AddFunction("LoadStringFromFile", {Param("FileName", "String")}, "String", [str](TCallInfo& i) {
        QFile f(str(i, "FileName"));
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(str(i, "FileName"), f.errorString()));
        i.SetResult(QString::fromUtf8(f.readAll()));
    });
    u.AddProcedure("SaveStringToFile", {Param("FileName", "String"), Param("Data", "String")}, [str](TCallInfo& i) {
        // As with SaveToFile of a string list, the target is replaced only when commit succeeds,
        // and commit also reports an earlier failed write.
        QSaveFile f(str(i, "FileName"));
        if (!f.open(QIODevice::WriteOnly))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(str(i, "FileName"), f.errorString()));
        f.write(str(i, "Data").toUtf8());
        if (!f.commit())
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(str(i, "FileName"), f.errorString()));
    });
}

void DeclareCom(TPascalUnit& u)
{
    // One callback serves both functions. It reads the parameter ClassName for its message, so a
    // function that uses it must declare one. Scripts that name these functions can still be
    // declared against; the exception comes only when one is called.
    auto refuse = [](TCallInfo& i) {
        throw ENotSupported(
            QStringLiteral("COM automation is not available on this platform (%1)").arg(i.Value("ClassName").AsString()));
    };
    u.AddFunction("CreateOleObject", {Param("ClassName", "String")}, "Variant", refuse);
    u.AddFunction("GetActiveOleObject", {Param("ClassName", "String")}, "Variant", refuse);
}

}  // namespace

// The text conventions as FormatSettings.Name and as the older global Name: the process-wide
// settings, so what a script sets there is what the program formats with.
void DeclareFormatSettings(TPascalUnit& u)
{
    // Pairs a script name with a pointer to the member it stands for, so one loop can build the
    // getters and setters for all settings of the same type.
    struct TCharSetting {
        const char* Name;
        QChar TFormatSettings::*Field;
    };
    for (TCharSetting s : {TCharSetting{"DecimalSeparator", &TFormatSettings::DecimalSeparator},
                           TCharSetting{"ThousandSeparator", &TFormatSettings::ThousandSeparator},
                           TCharSetting{"DateSeparator", &TFormatSettings::DateSeparator},
                           TCharSetting{"TimeSeparator", &TFormatSettings::TimeSeparator}}) {
        // Copied into a local so that the callbacks capture the member pointer by value and do not
        // depend on the loop variable.
        auto field = s.Field;
        // Both names are bound to the same member, so a value written through one is read back
        // through the other.
        for (const QString& name : {QStringLiteral("FormatSettings.") + s.Name, QString::fromLatin1(s.Name)})
            u.AddVariable(
                name, "Char", [field](TCallInfo& i) { i.SetResult(QString(FormatSettings().*field)); },
                [field](TCallInfo& i) {
                    QString v = i.Value("Value").AsString();
                    // Stricter than the delimiters of a string list: an empty or longer text
                    // raises an error and the setting keeps its value.
                    if (v.size() != 1)
                        throw EConvertError(QStringLiteral("One character expected"));
                    FormatSettings().*field = v[0];
                });
    }
    struct TTextSetting {
        const char* Name;
        QString TFormatSettings::*Field;
    };
    for (TTextSetting s : {TTextSetting{"ShortDateFormat", &TFormatSettings::ShortDateFormat},
                           TTextSetting{"LongTimeFormat", &TFormatSettings::LongTimeFormat}}) {
        auto field = s.Field;
        for (const QString& name : {QStringLiteral("FormatSettings.") + s.Name, QString::fromLatin1(s.Name)})
            u.AddVariable(
                name, "String", [field](TCallInfo& i) { i.SetResult(FormatSettings().*field); },
                [field](TCallInfo& i) { FormatSettings().*field = i.Value("Value").AsString(); });
    }
}

// Builds a fresh set of units on each call. The engine pointer goes only into the GlobalVars unit;
// the file routines get their engine from the context of the call instead.
std::vector<std::shared_ptr<TPascalUnit>> StandardUnits(TPascalEngine* engine)
{
    std::vector<std::shared_ptr<TPascalUnit>> units;
    auto classes = std::make_shared<TPascalUnit>("Classes");
    // Both list types go into the one unit Classes.
    DeclareStrings(*classes);
    DeclareList(*classes);
    units.push_back(classes);
    auto dialogs = std::make_shared<TPascalUnit>("Dialogs");
    DeclareDialogs(*dialogs);
    units.push_back(dialogs);
    auto globals = std::make_shared<TPascalUnit>("GlobalVars");
    DeclareGlobalVars(*globals, engine);
    units.push_back(globals);
    auto files = std::make_shared<TPascalUnit>("FileFunctions");
    DeclareFiles(*files);
    units.push_back(files);
    auto com = std::make_shared<TPascalUnit>("ComObj");
    DeclareCom(*com);
    units.push_back(com);
    auto sysutils = std::make_shared<TPascalUnit>("SysUtils");
    DeclareFormatSettings(*sysutils);
    units.push_back(sysutils);
    // These units are created without any declarations, so all they add to the result is their
    // names.
    for (const char* name : {"MFBasic", "MFConnection", "MFDialog", "MFFile", "MFInfo", "MFIniFiles", "MFRegistry", "MFShell",
                             "MFString", "MFSystem", "MFWindow", "Variants", "Math", "StrUtils", "DateUtils"})
        units.push_back(std::make_shared<TPascalUnit>(QString::fromLatin1(name)));
    return units;
}

}  // namespace Pascal
