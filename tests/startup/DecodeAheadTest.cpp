// The data file decoded ahead while the windows are built: the session that opens the same file
// with the same pass phrase takes the copy over, failures included, exactly as if it had decoded
// the file itself; any other session throws it away and nothing of it is left behind.

#include "SessionTestSupport.h"

#include "startup/DecodeAhead.h"
#include "util/Exceptions.h"

using namespace SessionTest;

namespace {

// Points the settings variable at the fixture's own settings file for each test, because the
// decode ahead is given only the data file path and looks up the pass phrase itself.
class DecodeAheadTest : public TSessionFixture {
protected:
    void SetUp() override
    {
        TSessionFixture::SetUp();
        // The decode ahead reads the installation's settings as the program finds them.
        FHadSettings = qEnvironmentVariableIsSet(TSettings::EnvironmentVariable);
        FOldSettings = qgetenv(TSettings::EnvironmentVariable);
        qputenv(TSettings::EnvironmentVariable, QFile::encodeName(SettingsFile));
    }

    // Whatever the test left untaken is discarded first, while the settings and the fixture's
    // folder are still in place; the base fixture is torn down last.
    void TearDown() override
    {
        DecodeAhead::Discard();
        if (FHadSettings)
            qputenv(TSettings::EnvironmentVariable, FOldSettings);
        else
            qunsetenv(TSettings::EnvironmentVariable);
        TSessionFixture::TearDown();
    }

private:
    // Tells an unset variable from an empty one, since qgetenv returns an empty array for both.
    bool FHadSettings = false;
    QByteArray FOldSettings;
};

// The copy that was taken over has to stand at the usual working copy path and hold readable data,
// so the rest of the session cannot tell who decoded it.
TEST_F(DecodeAheadTest, TheSessionOfTheSameFileTakesTheCopyOver)
{
    MakeDataFile();
    DecodeAhead::Begin(DataFile);
    auto dm = NewDM();
    dm->OpenSession();
    EXPECT_EQ(dm->WorkingCopyPath(), WorkingCopy());
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select caption from tavro_objects where id=20")).AsString(), QStringLiteral("Клиенты"));
    EXPECT_EQ(dm->UserLogin(), QStringLiteral("IVANOVA"));
    // Taken once: the next open decodes anew, and the copy goes with the session as always.
    dm->Conn().Execute(QStringLiteral("insert into clients values (1, 'Ромашка')"));
    // Opening again replaces the working copy with a fresh decode of the data file, so the client
    // inserted above is gone and the count is 0.
    dm->OpenSession();
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select count(*) from clients")).AsInteger(), 0);
    // The session is destroyed before the folder is looked at, because its working copy lives as
    // long as it does.
    dm.reset();
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

// The file is encoded with a pass phrase other than the one in the settings, so the decode begun
// here must fail. Begin itself reports nothing; the error comes out of OpenSession, which leaves
// no connection and no temporary file.
TEST_F(DecodeAheadTest, AFailedDecodeFailsTheSessionWithItsOwnMessage)
{
    MakeDatabase(SourceDatabase, StandardRows());
    EncodeDataFile(SourceDatabase, DataFile, PassPhraseBytes(QStringLiteral("another one")));
    DecodeAhead::Begin(DataFile);
    auto dm = NewDM();
    try {
        dm->OpenSession();
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Парольная фраза не подходит к файлу данных")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(dm->Conn().Connected());
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

TEST_F(DecodeAheadTest, AnyOtherSessionThrowsTheCopyAway)
{
    MakeDataFile();
    const QString database = Dir.filePath(QStringLiteral("kept.sqlite"));
    MakeDatabase(database, StandardRows());
    const QString otherDataFile = Dir.filePath(QStringLiteral("other.mdb"));
    // A byte-for-byte copy that the same pass phrase fits, so the path is the only thing that
    // differs in the first case.
    QFile::copy(DataFile, otherDataFile);
    struct TCase {
        const char* Name;
        // Called after Begin in the loop, so that the session is set up while the decode ahead
        // already exists.
        std::function<std::unique_ptr<TDM>()> Make;
        bool Persistent;
    };
    const TCase cases[] = {
        {"another data file",
         [&] {
             auto dm = NewDM();
             dm->SetDataFilePath(otherDataFile);
             return dm;
         },
         false},
        {"another pass phrase",
         [&] {
             auto dm = NewDM();
             const QString settings = Dir.filePath(QStringLiteral("other.ini"));
             QFile file(settings);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("[GDII]\nDataFilePassPhrase=another one\n");
             file.close();
             // Only this session gets the other pass phrase. Begin has read the fixture's
             // settings, so the two no longer agree and the copy must not be handed over.
             dm->SetSettings(TSettings::FromFile(settings));
             return dm;
         },
         false},
        {"a database used in place",
         [&] {
             auto dm = NewDM();
             const QString settings = Dir.filePath(QStringLiteral("kept.ini"));
             QFile file(settings);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QStringLiteral("[GDII]\nDatabaseFile=%1\n").arg(database).toUtf8());
             file.close();
             dm->SetSettings(TSettings::FromFile(settings));
             return dm;
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeAhead::Begin(DataFile);
        auto dm = c.Make();
        // Opening may succeed or fail here; what is tested is the state of the temporary folder
        // afterwards. A failure must still be the one about the pass phrase.
        try {
            dm->OpenSession();
        } catch (const Exception& e) {
            // Another pass phrase does not fit the file: the session's own decode says so.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Парольная фраза"))) << e.Message().toStdString();
        }
        EXPECT_EQ(dm->PersistentMode(), c.Persistent);
        // A database used in place needs no working copy, so the folder must be empty while the
        // session is still open. In the other cases it may hold the session's own copy until the
        // reset below.
        if (c.Persistent) {
            EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
        }
        dm.reset();
        EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
    }
    // Nothing begun, nothing to take: the session decodes by itself.
    auto dm = NewDM();
    dm->OpenSession();
    EXPECT_EQ(dm->WorkingCopyPath(), WorkingCopy());
}

// Each case takes away one condition: the pass phrase, the data file, or the use of a data file at
// all. Begin must then do nothing, leaving no temporary file behind and nothing for Take to
// return.
TEST_F(DecodeAheadTest, NothingIsBegunWhereTheSessionWouldNotDecode)
{
    MakeDataFile();
    struct TCase {
        const char* Name;
        QString Settings;
        QString DataFile;
    } cases[] = {
        {"no pass phrase", QStringLiteral("ADOCashSize=100"), DataFile},
        {"no data file", QStringLiteral("DataFilePassPhrase=") + PassPhrase, Dir.filePath(QStringLiteral("missing.mdb"))},
        {"a server", QStringLiteral("DataFilePassPhrase=%1\nDatabaseServer=postgresql:///nowhere").arg(PassPhrase), DataFile},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Has to come before Begin, which reads the settings file at that moment.
        WriteSettings(c.Settings);
        DecodeAhead::Begin(c.DataFile);
        EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
        // Take is asked with the very path given to Begin and the usual pass phrase, so an empty
        // Copy means that nothing was begun and not that the request did not match.
        EXPECT_FALSE(DecodeAhead::Take(c.DataFile, PassPhraseBytes(PassPhrase)).Copy);
    }
}

}  // namespace
