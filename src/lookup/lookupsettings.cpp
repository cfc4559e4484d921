#include "lookup/lookupsettings.h"

#include <QSettings>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

// The switch is off for "false", "0", "no" and "off", in any letter case;
// anything else, and no value, leaves it on.
bool isSwitchedOn(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    return !(text == u"false"_s || text == u"0"_s || text == u"no"_s || text == u"off"_s);
}

QUrl address(const QVariant& value, const QUrl& fallback)
{
    if (!value.isValid())
        return fallback;
    return QUrl(value.toString().trimmed(), QUrl::StrictMode);
}

} // namespace

QUrl LookupSettings::defaultOpenLibraryUrl()
{
    return QUrl(u"https://openlibrary.org"_s);
}

QUrl LookupSettings::defaultGoogleBooksUrl()
{
    return QUrl(u"https://www.googleapis.com"_s);
}

// An INI file named as the program, in a folder named as the program, in the
// user's configuration folder.
QString LookupSettings::userFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/Tomario/Tomario.conf"_s;
}

LookupSettings LookupSettings::fromUserSettings()
{
    QSettings settings(userFileName(), QSettings::IniFormat);
    return read(settings);
}

LookupSettings LookupSettings::read(QSettings& settings)
{
    LookupSettings lookup;
    settings.beginGroup(u"lookup"_s);
    lookup.enabled = isSwitchedOn(settings.value(u"enabled"_s, true));
    lookup.openLibraryUrl = address(settings.value(u"openLibraryUrl"_s), lookup.openLibraryUrl);
    lookup.googleBooksUrl = address(settings.value(u"googleBooksUrl"_s), lookup.googleBooksUrl);
    settings.endGroup();
    return lookup;
}

bool LookupSettings::isUsable(const QUrl& base)
{
    return base.isValid() && (base.scheme() == u"http"_s || base.scheme() == u"https"_s)
        && !base.host().isEmpty();
}
