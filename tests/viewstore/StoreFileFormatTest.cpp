// The store file against its byte table: the header blocks, the order of grid views and layouts,
// what is left out, and what damage costs.

#include "layoutfile/LayoutFileFormat.h"
#include "layoutfile/LayoutHeader.h"
#include "viewstore/ViewStoreLists.h"

#include "util/Cp1251.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A header block written by hand from the table: signature, type, count, length, description.
QByteArray Block(quint16 type, qint32 count, const QString& description)
{
    // Converted first because the length field counts Windows-1251 bytes, one per Cyrillic letter,
    // and not UTF-8 bytes.
    const QByteArray text = ToCp1251(description);
    // The fixed part is 4 + 2 + 4 + 4 = 14 bytes: signature at 0, type at 4, count at 6 and
    // description length at 10. The tests below patch fields by these offsets.
    QByteArray bytes(14, '\0');
    qToLittleEndian<quint32>(0x01102002, bytes.data());
    qToLittleEndian<quint16>(type, bytes.data() + 4);
    qToLittleEndian<qint32>(count, bytes.data() + 6);
    qToLittleEndian<qint32>(qint32(text.size()), bytes.data() + 10);
    return bytes + text;
}

// Writes the list to memory and returns the bytes a store file would hold.
QByteArray Written(const TStoreList& list)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    WriteStoreList(stream, list);
    return stream.data();
}

// Reads bytes into an existing list. Exceptions pass through to the caller, and the list then
// holds whatever was read before the error.
void Read(const QByteArray& bytes, TStoreList& list)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    ReadStoreList(stream, list);
}

// Builds one grid view's list with raw layout bytes, with no real grid behind them. The pending
// view is the current name as it is known from a file before a grid has shown it.
TViewStoreList& AddList(TStoreList& store, const QString& name, const QList<std::pair<QString, QByteArray>>& layouts,
                        const QString& pending = {})
{
    auto list = std::make_unique<TViewStoreList>();
    for (const auto& [layoutName, bytes] : layouts)
        list->Add(layoutName).Bytes = bytes;
    list->SetPendingView(pending);
    // The store takes ownership; the returned reference is valid as long as the store keeps this
    // list.
    return store.Put(name, std::move(list));
}

// Puts a store into one line as name[pending view]{layout=hex,...}, in the order Names() gives, so
// a list "gv_a" with layout "a" holding "aa" reads gv_a[a]{a=6161}.
QString Describe(const TStoreList& store)
{
    QStringList parts;
    for (const QString& name : store.Names()) {
        const TViewStoreList& list = *store.Find(name);
        QStringList layouts;
        for (const QString& layout : list.Names())
            layouts << layout + u'=' + QString::fromLatin1(list.Find(layout)->Bytes.toHex());
        parts << name + u'[' + list.PendingView() + QStringLiteral("]{") + layouts.join(u',') + u'}';
    }
    return parts.join(u' ');
}

TEST(StoreFileFormat, BlocksFollowTheTableInNameOrderAndReadBack)
{
    TStoreList store;
    // The explicit length is needed for the zero bytes: built from a plain literal, the array
    // would end at the first of them.
    AddList(store, "gv_orders", {{"Мой вид", "\x01\x02"}, {"Архив", QByteArray("\x00\x00\x00", 3)}});
    // This list has a current view set while GV_CLIENTS has just a pending one; both end up as the
    // description of block 16.
    store.Find("gv_orders")->SetCurrentView("Мой вид");
    AddList(store, "GV_CLIENTS", {{"x", "abc"}}, "x");  // read from a file, never shown
    AddList(store, "gv_empty", {});                     // no named layout: not written

    // Block 1 counts the two grid views written, without gv_empty. For each, block 15 carries its
    // name, block 16 the number of layouts and the current name, and block 17 the byte size and
    // name of one layout, followed by its bytes. "Архив" comes before "Мой вид" although it was
    // added second.
    const QByteArray expected = Block(1, 2, {}) + Block(15, 0, "GV_CLIENTS") + Block(16, 1, "x") + Block(17, 3, "x") + "abc"
                                + Block(15, 0, "gv_orders") + Block(16, 2, "Мой вид") + Block(17, 3, "Архив")
                                + QByteArray("\x00\x00\x00", 3) + Block(17, 2, "Мой вид") + "\x01\x02";
    const QByteArray bytes = Written(store);
    // Compared as hex so that a mismatch prints readably, zero bytes included.
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());

    TStoreList again;
    Read(bytes, again);
    // The current name "Мой вид" comes back as a pending view, because no grid has shown it yet.
    EXPECT_EQ(Describe(again).toStdString(), "GV_CLIENTS[x]{x=616263} gv_orders[Мой вид]{Архив=000000,Мой вид=0102}");
    // Writing the pending names again gives the same bytes, so loading and saving a store that was
    // not touched changes nothing.
    EXPECT_EQ(Written(again), bytes);
}

TEST(StoreFileFormat, AStoreWithoutNamedLayoutsIsNoBytesAndNoBytesAnEmptyStore)
{
    TStoreList store;
    AddList(store, "gv_orders", {});
    // With no named layout in any list, even block 1 is left out.
    EXPECT_TRUE(Written(store).isEmpty());
    TStoreList read;
    Read(QByteArray(), read);
    EXPECT_EQ(read.Count(), 0);
    // Block 1 announcing nothing is an empty store too.
    Read(Block(1, 0, {}), read);
    EXPECT_EQ(read.Count(), 0);
}

TEST(StoreFileFormat, HeaderBlockKeepsItsTypeAndCountWhenNoneIsGiven)
{
    // One THeader is reused for several writes, and a type of 0 or a count of 0 or less means the
    // value from the earlier write is used again.
    THeader header;
    header.Description = "Вид";
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    header.WriteHeader(stream, 17, 5);
    header.WriteHeader(stream, 0, 0);    // type and count kept: 17, 5
    header.WriteHeader(stream, 16, -3);  // count kept
    // An empty description leaves the bare 14 bytes with a length of 0.
    header.Description.clear();
    header.WriteHeader(stream, 1, 0);
    EXPECT_EQ(stream.data(), Block(17, 5, "Вид") + Block(17, 5, "Вид") + Block(16, 5, "Вид") + Block(1, 5, {}));

    stream.close();
    // Opening again puts the position back at the first block.
    stream.open(QIODevice::ReadOnly);
    const struct {
        quint16 Expected;
        quint16 Type;
        qint32 Count;
        const char* Description;
    } blocks[] = {{17, 17, 5, "Вид"}, {0, 17, 5, "Вид"}, {16, 16, 5, "Вид"}, {0, 1, 5, ""}};
    for (const auto& block : blocks) {
        THeader read;
        // Filled beforehand to show that reading replaces the description, also when the block has
        // an empty one.
        read.Description = "left over";
        read.ReadHeader(stream, block.Expected);
        EXPECT_EQ(read.BlockType, block.Type);
        EXPECT_EQ(read.Count, block.Count);
        EXPECT_EQ(read.Description, QString::fromUtf8(block.Description));
    }
    // The four reads together consumed exactly what the four writes produced.
    EXPECT_TRUE(stream.atEnd());
}

// A count or length field as it stands in the file, for patching into good bytes.
QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

// Overwrites bytes in place, so the total size and later offsets stay as they were. The array is
// taken by value, which leaves the caller's good bytes untouched for the next row.
QByteArray Replaced(QByteArray bytes, int at, const QByteArray& with) { return bytes.replace(at, with.size(), with); }

TEST(StoreFileFormat, DamagedHeadersRaiseTheirOwnMessages)
{
    // Block 1 takes bytes 0 to 13 and block 15 starts at 14, with its type at 14 + 4, its length
    // at 14 + 10 and its four-letter name at 28. Cutting at 9 ends inside the count; cutting at 12
    // leaves signature, type and count whole but halves the length field, hence the different
    // messages.
    const QByteArray good = Block(1, 1, {}) + Block(15, 0, "gv_a") + Block(16, 1, "v") + Block(17, 2, "v") + "ok";
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } table[] = {
        {"shorter than a header", good.left(9), "STREAM READCOUNT ERROR"},
        {"no description length", good.left(12), "STREAM Description read error"},
        {"wrong signature", Replaced(good, 0, "\x03"), "STREAM SIGNATURE ERROR"},
        {"grid view block first", Replaced(good, 4, QByteArray("\x0f\x00", 2)), "STREAM BLOCK TYPE ERROR"},
        {"layout list where a grid view belongs", Replaced(good, 14 + 4, QByteArray("\x10\x00", 2)), "STREAM BLOCK TYPE ERROR"},
        {"grid view name past the end", Replaced(good, 14 + 10, Int32(0x7FFFFFFF)), "STREAM Description read error"},
        {"grid view name cut", good.left(14 + 14 + 2), "STREAM Description read error"},
        {"second grid view missing", Replaced(good, 6, Int32(2)), "STREAM READCOUNT ERROR"},
    };
    for (const auto& row : table) {
        // Names the table row in any failure inside this pass.
        SCOPED_TRACE(row.Name);
        TStoreList store;
        try {
            Read(row.Bytes, store);
            ADD_FAILURE() << "accepted";
        } catch (const ELayoutStreamError& error) {
            EXPECT_EQ(error.Message().toStdString(), row.Message);
        }
    }
}

TEST(StoreFileFormat, ADamagedLayoutListIsEmptiedAndTheListsBeforeItStay)
{
    // Here first is 18 + 15 + 15 + 2 = 50 bytes, so block 16 of gv_b starts at 14 + 50 + 18 = 82
    // and its first layout block at 97.
    const QByteArray first = Block(15, 0, "gv_a") + Block(16, 1, "a") + Block(17, 2, "a") + "aa";
    const QByteArray last = Block(15, 0, "gv_b") + Block(16, 2, "b") + Block(17, 2, "b") + "bb" + Block(17, 1, "c") + "c";
    const int lastList = 14 + first.size() + 18;  // block 16 of gv_b
    const int lastLayout = lastList + 15;         // its first block 17
    const QByteArray good = Block(1, 2, {}) + first + last;
    {
        // Confirms that the undamaged bytes read correctly, so what the rows below lose is due to
        // their damage alone.
        TStoreList store;
        Read(good, store);
        ASSERT_EQ(Describe(store).toStdString(), "gv_a[a]{a=6161} gv_b[b]{b=6262,c=63}");
    }
    // Damage inside a layout list costs that list its layouts but raises nothing. When block 16
    // itself is refused, the current name is lost with it.
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Pending;  // the current name survives when block 16 was read
    } table[] = {
        {"layout bytes cut", good.left(good.size() - 1), "b"},
        {"layout size negative", Replaced(good, lastLayout + 6, Int32(-1)), "b"},
        {"layout size past the end", Replaced(good, lastLayout + 6, Int32(1000)), "b"},
        {"layout block of another type", Replaced(good, lastLayout + 4, QByteArray("\x10\x00", 2)), "b"},
        {"layout signature", Replaced(good, lastLayout, "\x07"), "b"},
        {"more layouts announced", Replaced(good, lastList + 6, Int32(3)), "b"},
        {"layout list signature", Replaced(good, lastList, "\x07"), ""},
        {"layout list description past the end", Replaced(good, lastList + 10, Int32(500)), ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.Name);
        TStoreList store;
        // The damaged list is the last one, so no later header is read from a wrong position.
        EXPECT_NO_THROW(Read(row.Bytes, store));
        EXPECT_EQ(Describe(store).toStdString(), QStringLiteral("gv_a[a]{a=6161} gv_b[%1]{}").arg(row.Pending).toStdString());
    }

    // Damage in a list with another after it leaves the reader out of step: the next grid view's
    // header is refused, and the lists read before stay.
    TStoreList store;
    // Offset 18 in first is block 16 of gv_a. Announcing two layouts where one follows makes the
    // reader take block 15 of gv_b for the second layout.
    const QByteArray middle = Block(1, 2, {}) + Replaced(first, 18 + 6, Int32(2)) + last;
    EXPECT_THROW(Read(middle, store), ELayoutStreamError);
    // The one list is gv_a, already added when the next header was refused.
    EXPECT_EQ(store.Count(), 1);
}

TEST(StoreFileFormat, LayoutsWithoutANameAreDroppedAndNamesReplaceEachOtherIgnoringCase)
{
    // Three layouts are announced: one without a name, then two whose names differ in case. A
    // second grid view follows whose name matches the first in the same way.
    const QByteArray bytes = Block(1, 2, {}) + Block(15, 0, "gv_a") + Block(16, 3, "вид") + Block(17, 1, {}) + "x"
                             + Block(17, 1, "вид") + "1" + Block(17, 1, "ВИД") + "2" + Block(15, 0, "GV_A") + Block(16, 1, "z")
                             + Block(17, 1, "z") + "3";
    TStoreList store;
    Read(bytes, store);
    // The later grid view replaces the whole earlier list, including its name's spelling and its
    // layouts.
    EXPECT_EQ(Describe(store).toStdString(), "GV_A[z]{z=33}");
    TStoreList single;
    // Cuts the bytes before the second grid view and lowers the count to 1, so that gv_a can be
    // seen before it is replaced. "ВИД" remains with 0x32, the character "2": the later name and
    // bytes win.
    Read(bytes.left(bytes.indexOf(Block(15, 0, "GV_A"))).replace(Block(1, 2, {}), Block(1, 1, {})), single);
    EXPECT_EQ(Describe(single).toStdString(), "gv_a[вид]{ВИД=32}");
}

}  // namespace
