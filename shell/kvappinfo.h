#pragma once
// The maker's data the application shows in several places (splash screen, About dialog,
// application object). The internet names are placeholders under ".invalid" until the maker
// names the real ones, like the built-in update address.
#include <QCoreApplication>
#include <QString>

inline constexpr char kvOrganizationName[] = "Korvane";
inline constexpr char kvApplicationName[] = "Korvane Desktop";
inline constexpr char kvOrganizationDomain[] = "korvane.invalid";
inline constexpr char kvMakerWebAddress[] = "http://www.korvane.invalid";
// The maker's copyright line (translation context "QObject"); %1 is the year below.
inline constexpr char kvCopyrightLine[] =
    QT_TRANSLATE_NOOP("QObject", "Copyright %1 Korvane. All rights reserved.");
inline constexpr int kvCopyrightYear = 2012;

// The application's own version as three numbers (kvApplicationVersion as text).
struct kvVersionNumbers
{
    int major = 0;
    int minor = 0;
    int build = 0;
};
kvVersionNumbers kvApplicationVersionNumbers();

// "Version 2.2.2", translated in the generic context (splash screen).
QString kvVersionText();
// The copyright line with its year, translated.
QString kvCopyrightText();
