#include "lookup/lookupsettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The settings of a desktop session: the standard folders of the user, not
// those of the tests, and the configuration folder of the environment or
// its default.
class UserFolders
{
public:
    explicit UserFolders(const QByteArray& configHome)
        : m_saved(qgetenv("XDG_CONFIG_HOME"))
    {
        QStandardPaths::setTestModeEnabled(false);
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    }
    ~UserFolders()
    {
        qputenv("XDG_CONFIG_HOME", m_saved);
        QStandardPaths::setTestModeEnabled(true);
    }

private:
    QByteArray m_saved;
};

TEST(LookupSettings, UserFileIsTomarioConfInTheConfigurationFolder)
{
    {
        const UserFolders folders("");
        EXPECT_EQ(
            LookupSettings::userFileName(), QDir::homePath() + u"/.config/Tomario/Tomario.conf"_s);
    }
    const UserFolders folders("/elsewhere/config");
    EXPECT_EQ(LookupSettings::userFileName(), u"/elsewhere/config/Tomario/Tomario.conf"_s);
}

struct FileCase
{
    const char* name;
    QByteArray file;
    bool enabled;
    QUrl openLibrary;
    QUrl google;
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsFile : public testing::TestWithParam<FileCase>
{
};

TEST_P(SettingsFile, Reads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Tomario.conf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().file);
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    const LookupSettings read = LookupSettings::read(settings);
    EXPECT_EQ(read.enabled, GetParam().enabled);
    EXPECT_EQ(read.openLibraryUrl, GetParam().openLibrary);
    EXPECT_EQ(read.googleBooksUrl, GetParam().google);
    EXPECT_EQ(read.timeoutMs, 5000);
    EXPECT_EQ(read.largestBody, 1024 * 1024);
}

const QUrl openLibrary(u"https://openlibrary.org"_s);
const QUrl google(u"https://www.googleapis.com"_s);

INSTANTIATE_TEST_SUITE_P(Files, SettingsFile,
    testing::Values(FileCase {"noFile", "", true, openLibrary, google},
        FileCase {"otherGroupsOnly", "[other]\nenabled=false\n", true, openLibrary, google},
        FileCase {"switchedOff", "[lookup]\nenabled=false\n", false, openLibrary, google},
        FileCase {"offAsZero", "[lookup]\nenabled=0\n", false, openLibrary, google},
        FileCase {"offAsNo", "[lookup]\nenabled=No\n", false, openLibrary, google},
        FileCase {"offAsOff", "[lookup]\nenabled=OFF\n", false, openLibrary, google},
        FileCase {"on", "[lookup]\nenabled=true\n", true, openLibrary, google},
        FileCase {"mirrors",
            "[lookup]\nopenLibraryUrl=http://127.0.0.1:8080/ol\n"
            "googleBooksUrl=https://proxy.example.org/google/\n",
            true, QUrl(u"http://127.0.0.1:8080/ol"_s),
            QUrl(u"https://proxy.example.org/google/"_s)}));

TEST(LookupSettings, OnlyHttpAddressesWithAHostAreAsked)
{
    EXPECT_TRUE(LookupSettings::isUsable(QUrl(u"https://openlibrary.org"_s)));
    EXPECT_TRUE(LookupSettings::isUsable(QUrl(u"http://127.0.0.1:8080/ol"_s)));
    EXPECT_FALSE(LookupSettings::isUsable(QUrl(u"ftp://openlibrary.org"_s)));
    EXPECT_FALSE(LookupSettings::isUsable(QUrl(u"file:///etc/passwd"_s)));
    EXPECT_FALSE(LookupSettings::isUsable(QUrl(u"openlibrary.org"_s)));
    EXPECT_FALSE(LookupSettings::isUsable(QUrl()));
}

// The program reads the user's file as it is at start-up.
TEST(LookupSettings, FromTheUsersFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(u"Tomario"_s);
    QFile file(dir.filePath(u"Tomario/Tomario.conf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[lookup]\nenabled=false\ngoogleBooksUrl=http://127.0.0.1:9/g\n");
    file.close();
    const UserFolders folders(dir.path().toLocal8Bit());
    const LookupSettings read = LookupSettings::fromUserSettings();
    EXPECT_FALSE(read.enabled);
    EXPECT_EQ(read.openLibraryUrl, openLibrary);
    EXPECT_EQ(read.googleBooksUrl, QUrl(u"http://127.0.0.1:9/g"_s));
}

} // namespace
