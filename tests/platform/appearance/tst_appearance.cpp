/*
 * Checks how a stored theme and language choice becomes what the user sees. Most tests build a
 * Fixture, in which in-memory preferences feed a ScriptedStore and the store feeds a controller.
 * Loading pulls both values up through that chain, and a setter pushes one value down and then
 * signals a change. The later tests hang a settings section on the controller, click its tiles,
 * and follow the change through AppearanceBinding into the theme and string scopes. Parsing,
 * cycling, language choice and portal values are checked apart from the controller, through static
 * functions fed from data tables.
 */
#include "core/app_exception.h"
#include "core/preferences.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/appearance/appearance_preference_section.h"
#include "features/appearance/preference_tile.h"
#include "platform/appearance/appearance_binding.h"
#include "platform/appearance/platform_brightness.h"
#include "platform/appearance/shared_preferences_appearance_store.h"
#include "platform/appearance/vantle_appearance_controller.h"

#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry values through QVariant, which needs these types known to the
// meta-type system. The macro must stand at global scope, so the three declarations come before
// the anonymous namespace.
Q_DECLARE_METATYPE(AppThemePreference)
Q_DECLARE_METATYPE(AppLocalePreference)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A store over real preferences that can be told to fail, and counts its writes.
class ScriptedStore : public SharedPreferencesAppearanceStore
{
public:
    // The base keeps working on the given preferences, so a test can look at the same object from
    // outside to see what really got stored.
    explicit ScriptedStore(Preferences &preferences) : SharedPreferencesAppearanceStore(preferences)
    {}

    std::optional<QString> readString(const QString &key) const override
    {
        // Recorded before the failure check, so a read that throws still shows up in the list. The
        // failed-load test depends on this to see where loading stopped.
        reads.append(key);
        if (key == failingRead)
            throw AppException(u"unreadable"_s);
        return SharedPreferencesAppearanceStore::readString(key);
    }
    void writeString(const QString &key, const QString &value) override
    {
        // A refused write throws before the counter and before the base class, so it neither
        // counts nor touches the preferences.
        if (failWrites)
            throw AppException(u"unwritable"_s);
        ++writes;
        SharedPreferencesAppearanceStore::writeString(key, value);
    }

    // The key whose read throws. The tests set it to a full key such as appearance.theme, since
    // the comparison is on the whole string.
    QString failingRead;
    bool failWrites = false;
    // Keys in the order they were asked for. It is mutable because readString is const in the base
    // class and still has to log here.
    mutable QStringList reads;
    int writes = 0;
};

// Wires preferences, store and controller together for one test. Member order matters: members are
// destroyed in reverse, so the controller and the store it owns go before the preferences that the
// store refers to.
struct Fixture
{
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    // Borrowed view of the store that the controller owns. It is valid only as long as the
    // controller lives.
    ScriptedStore *store = nullptr;
    std::unique_ptr<VantleAppearanceController> controller;

    Fixture()
    {
        auto owned = std::make_unique<ScriptedStore>(*preferences);
        // The raw pointer has to be taken before the move below, because owned is empty
        // afterwards.
        store = owned.get();
        controller = std::make_unique<VantleAppearanceController>(std::move(owned));
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot with the same name plus _data is not run as a
// test but fills the table for its partner, so the two names must be changed together.
class TestAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void themeFromStorage_data();
    void themeFromStorage();
    void localeFromStorage_data();
    void localeFromStorage();
    void loadReadsStoredValuesAndNotifiesOnce();
    void failedReadsStopTheLoad_data();
    void failedReadsStopTheLoad();
    void settersWriteThenNotify();
    void failedWriteKeepsTheValueWithoutNotifying();
    void nextOption_data();
    void nextOption();
    void tilesCycleThroughTheStoredValues();
    void tileWithOneOptionIsDisabled();
    void labelsInBothLanguages();
    void preferredLanguages_data();
    void preferredLanguages();
    void changeReachesAnOpenView();
    void systemThemeFollowsTheDesktop();
    void portalColorScheme_data();
    void portalColorScheme();
};

void TestAppearance::themeFromStorage_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<AppThemePreference>("expected");

    QTest::newRow("dark") << std::optional(u"dark"_s) << AppThemePreference::dark;
    QTest::newRow("light") << std::optional(u"light"_s) << AppThemePreference::light;
    QTest::newRow("system") << std::optional(u"system"_s) << AppThemePreference::system;
    // Matching is case sensitive: Dark is not dark, so it falls back to system just as an unknown
    // word does.
    QTest::newRow("other case") << std::optional(u"Dark"_s) << AppThemePreference::system;
    QTest::newRow("unknown") << std::optional(u"sepia"_s) << AppThemePreference::system;
    QTest::newRow("empty") << std::optional(QString()) << AppThemePreference::system;
    // An absent optional stands for a key that was never stored, and it also reads as system.
    QTest::newRow("none") << std::optional<QString>() << AppThemePreference::system;
}

void TestAppearance::themeFromStorage()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(AppThemePreference, expected);
    QCOMPARE(AppThemePreferences::fromStorage(stored), expected);
    // The way back is checked only where the stored text was recognised. For sepia the result is
    // system, whose stored form differs from the input, so the row is skipped. The same condition
    // keeps the empty optional of the last row from being dereferenced.
    if (expected != AppThemePreference::system || stored == u"system"_s)
        QCOMPARE(AppThemePreferences::storageValue(expected), *stored);
}

void TestAppearance::localeFromStorage_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<AppLocalePreference>("expected");

    QTest::newRow("zh") << std::optional(u"zh"_s) << AppLocalePreference::chinese;
    QTest::newRow("en") << std::optional(u"en"_s) << AppLocalePreference::english;
    QTest::newRow("system") << std::optional(u"system"_s) << AppLocalePreference::system;
    // Only the short codes are stored forms. The enumerator's own name is not one, so it reads as
    // system.
    QTest::newRow("member name") << std::optional(u"chinese"_s) << AppLocalePreference::system;
    // The whole string has to match. A region suffix is not stripped here, unlike in the list of
    // preferred languages, where zh-CN does count as Chinese.
    QTest::newRow("region") << std::optional(u"zh-CN"_s) << AppLocalePreference::system;
    QTest::newRow("none") << std::optional<QString>() << AppLocalePreference::system;
}

void TestAppearance::localeFromStorage()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(AppLocalePreference, expected);
    QCOMPARE(AppLocalePreferences::fromStorage(stored), expected);
}

void TestAppearance::loadReadsStoredValuesAndNotifiesOnce()
{
    Fixture f;
    f.preferences->setString(u"appearance.theme"_s, u"dark"_s);
    f.preferences->setString(u"appearance.locale"_s, u"zh"_s);
    // The spy is attached before loading, and the values below show that writing to the
    // preferences alone does not reach the controller: it stays at system until load is called.
    QSignalSpy changed(f.controller.get(), &VantleAppearanceController::changed);
    QCOMPARE(f.controller->themePreference(), AppThemePreference::system);
    QVERIFY(!f.controller->isLoaded());

    f.controller->load();

    QCOMPARE(f.controller->themePreference(), AppThemePreference::dark);
    QCOMPARE(f.controller->localePreference(), AppLocalePreference::chinese);
    QVERIFY(f.controller->isLoaded());
    // Two values changed but one signal came, so listeners never see the new theme paired with the
    // old language.
    QCOMPARE(changed.count(), 1);
    // The order is fixed as theme first, then locale. The failure table below builds on it.
    QCOMPARE(f.store->reads, (QStringList{u"appearance.theme"_s, u"appearance.locale"_s}));
}

// Each row names the key that fails, the theme the controller should hold afterwards, and the keys
// that should have been asked for by then.
void TestAppearance::failedReadsStopTheLoad_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<AppThemePreference>("theme");
    QTest::addColumn<QStringList>("reads");

    // Failing on the first key ends the load at once: the locale is never asked for and the theme
    // stays at its initial system.
    QTest::newRow("theme unreadable") << u"appearance.theme"_s << AppThemePreference::system
                                      << QStringList{u"appearance.theme"_s};
    // Here the theme read has already succeeded and been kept, so the controller holds light
    // although the load as a whole failed.
    QTest::newRow("locale unreadable")
        << u"appearance.locale"_s << AppThemePreference::light
        << QStringList{u"appearance.theme"_s, u"appearance.locale"_s};
}

void TestAppearance::failedReadsStopTheLoad()
{
    QFETCH(QString, failing);
    QFETCH(AppThemePreference, theme);
    QFETCH(QStringList, reads);

    Fixture f;
    f.preferences->setString(u"appearance.theme"_s, u"light"_s);
    f.preferences->setString(u"appearance.locale"_s, u"zh"_s);
    f.store->failingRead = failing;
    QSignalSpy changed(f.controller.get(), &VantleAppearanceController::changed);

    // The store's exception passes through load to the caller. What was read before it stays in
    // place, but the controller is neither marked as loaded nor does it signal.
    QVERIFY_THROWS_EXCEPTION(AppException, f.controller->load());

    QCOMPARE(f.controller->themePreference(), theme);
    QCOMPARE(f.controller->localePreference(), AppLocalePreference::system);
    QVERIFY(!f.controller->isLoaded());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.store->reads, reads);
}

// Shows that the store is already up to date when listeners hear of a change, and that setting the
// current value again does nothing.
void TestAppearance::settersWriteThenNotify()
{
    Fixture f;
    f.controller->load();
    QSignalSpy changed(f.controller.get(), &VantleAppearanceController::changed);
    // The value stored when the notification arrives.
    QStringList storedAtNotification;
    // Looks into the preferences from inside the signal. A dash marks a key not yet stored, so the
    // first entry is dark/- because only the theme has been written by then.
    connect(f.controller.get(), &VantleAppearanceController::changed, this, [&] {
        storedAtNotification.append(f.preferences->string(u"appearance.theme"_s).value_or(u"-"_s) +
                                    u"/"_s +
                                    f.preferences->string(u"appearance.locale"_s).value_or(u"-"_s));
    });

    f.controller->setThemePreference(AppThemePreference::dark);
    f.controller->setThemePreference(AppThemePreference::dark);
    f.controller->setLocalePreference(AppLocalePreference::english);
    f.controller->setLocalePreference(AppLocalePreference::english);

    // Four calls give two writes and two signals, since the second call of each pair repeats the
    // value already held.
    QCOMPARE(f.store->writes, 2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(storedAtNotification, (QStringList{u"dark/-"_s, u"dark/en"_s}));
    QCOMPARE(f.controller->themePreference(), AppThemePreference::dark);
    QCOMPARE(f.controller->localePreference(), AppLocalePreference::english);
}

void TestAppearance::failedWriteKeepsTheValueWithoutNotifying()
{
    Fixture f;
    // The fixture is not loaded here, so both preferences start at system and each setter below is
    // a real change.
    f.store->failWrites = true;
    QSignalSpy changed(f.controller.get(), &VantleAppearanceController::changed);

    QVERIFY_THROWS_EXCEPTION(AppException,
                             f.controller->setThemePreference(AppThemePreference::light));
    QVERIFY_THROWS_EXCEPTION(AppException,
                             f.controller->setLocalePreference(AppLocalePreference::chinese));

    // The new choice is held in memory even though its write threw, so the setter takes the value
    // over before writing and does not roll it back. The signal comes after the write and is
    // therefore never sent.
    QCOMPARE(f.controller->themePreference(), AppThemePreference::light);
    QCOMPARE(f.controller->localePreference(), AppLocalePreference::chinese);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!f.preferences->contains(u"appearance.theme"_s));
}

// Options are plain integers, so the table can mix real theme values with made-up ones.
void TestAppearance::nextOption_data()
{
    QTest::addColumn<QList<int>>("options");
    QTest::addColumn<int>("current");
    QTest::addColumn<std::optional<int>>("expected");

    const QList<int> theme{int(AppThemePreference::light),
                           int(AppThemePreference::dark),
                           int(AppThemePreference::system)};
    // System is last in the list, so the step after it wraps round to the first entry, light.
    QTest::newRow("system to light") << theme << int(AppThemePreference::system)
                                     << std::optional(int(AppThemePreference::light));
    QTest::newRow("light to dark")
        << theme << int(AppThemePreference::light) << std::optional(int(AppThemePreference::dark));
    QTest::newRow("dark to system")
        << theme << int(AppThemePreference::dark) << std::optional(int(AppThemePreference::system));
    // The current value 3 is not in the list of 5 and 7, so cycling starts over at 5.
    QTest::newRow("not an option gives the first") << QList<int>{5, 7} << 3 << std::optional(5);
    // With nothing to choose from there is no next value, which is told by an empty optional and
    // not by a number.
    QTest::newRow("no options") << QList<int>{} << 0 << std::optional<int>();
}

void TestAppearance::nextOption()
{
    QFETCH(QList<int>, options);
    QFETCH(int, current);
    QFETCH(std::optional<int>, expected);
    QCOMPARE(PreferenceTile::nextOption(options, current), expected);
}

// Clicks each tile four times, one more than it has options, so the wrap back to the first choice
// is covered too.
void TestAppearance::tilesCycleThroughTheStoredValues()
{
    Fixture f;
    f.controller->load();
    // Declared after the fixture and so destroyed before it, which keeps the controller alive for
    // as long as the window.
    AppStringsScope window;
    auto *section = AppearancePreferenceSection::forController(*f.controller);
    window.setChild(section);

    QStringList themes;
    QStringList locales;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(section->themeTile(), Qt::LeftButton);
        // Each entry pairs the stored value with the text on the tile, so it proves both that the
        // click was saved and that the tile was refreshed. Dereferencing is valid because the
        // click has just stored a value.
        themes.append(*f.preferences->string(u"appearance.theme"_s) + u":"_s +
                      section->themeTile()->subtitle());
        QTest::mouseClick(section->languageTile(), Qt::LeftButton);
        locales.append(*f.preferences->string(u"appearance.locale"_s) + u":"_s +
                       section->languageTile()->subtitle());
    }
    // Labels stay English even after zh is stored, because no AppearanceBinding is present to
    // carry the chosen language into the window.
    QCOMPARE(themes,
             (QStringList{u"light:Light"_s, u"dark:Dark"_s, u"system:System"_s, u"light:Light"_s}));
    QCOMPARE(locales,
             (QStringList{u"en:English"_s, u"zh:中文"_s, u"system:System"_s, u"en:English"_s}));
}

void TestAppearance::tileWithOneOptionIsDisabled()
{
    PreferenceTile tile(SettingsGlyphs::Glyph::theme);
    int changes = 0;
    // A single option that is already current leaves nothing to switch to, so the tile disables
    // itself and the click below never reaches the callback.
    tile.setContent(u"Theme"_s, u"Dark"_s, {1}, 1, [&changes](int) { ++changes; });
    QVERIFY(!tile.isEnabled());
    QTest::mouseClick(&tile, Qt::LeftButton);
    QCOMPARE(changes, 0);
    // Setting content again replaces the options and enables the tile, so one more click gives
    // exactly one callback.
    tile.setContent(u"Theme"_s, u"Dark"_s, {1, 2}, 1, [&changes](int) { ++changes; });
    QVERIFY(tile.isEnabled());
    QTest::mouseClick(&tile, Qt::LeftButton);
    QCOMPARE(changes, 1);
}

void TestAppearance::labelsInBothLanguages()
{
    AppStringsScope chinese(AppStrings::chinese());
    AppStringsScope english(AppStrings::english());
    // A language is named in its own tongue whatever the interface language, so that its speakers
    // can find it. The system entry and the theme names are translated instead.
    QCOMPARE(AppearancePreferenceSection::localeLabel(&chinese, AppLocalePreference::english),
             u"English"_s);
    QCOMPARE(AppearancePreferenceSection::localeLabel(&english, AppLocalePreference::chinese),
             u"中文"_s);
    QCOMPARE(AppearancePreferenceSection::localeLabel(&chinese, AppLocalePreference::system),
             u"跟随系统"_s);
    QCOMPARE(AppearancePreferenceSection::themeLabel(&chinese, AppThemePreference::system),
             u"跟随系统"_s);
    QCOMPARE(AppearancePreferenceSection::themeLabel(&chinese, AppThemePreference::dark),
             u"深色"_s);
    QCOMPARE(AppearancePreferenceSection::themeLabel(&english, AppThemePreference::light),
             u"Light"_s);

    // Built straight from values with empty callbacks, so no controller is needed. The tile texts
    // then come from the strings scope the section is placed in.
    auto *section = new AppearancePreferenceSection(
        AppThemePreference::system, AppLocalePreference::system, {}, {});
    chinese.setChild(section);
    QCOMPARE(section->themeTile()->title(), u"主题"_s);
    QCOMPARE(section->languageTile()->title(), u"语言"_s);
    QCOMPARE(section->languageTile()->subtitle(), u"跟随系统"_s);
}

// Under the system preference, the first listed language that is either Chinese or English wins.
// Others are skipped, and English is the answer when neither appears.
void TestAppearance::preferredLanguages_data()
{
    QTest::addColumn<AppLocalePreference>("preference");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("chinese");

    const auto system = AppLocalePreference::system;
    // Japanese is not supported and is passed over, so the Chinese entry behind it decides.
    QTest::newRow("Japanese then Chinese")
        << system << QStringList{u"ja-JP"_s, u"zh-Hans-CN"_s} << true;
    QTest::newRow("Chinese then English") << system << QStringList{u"zh-TW"_s, u"en-US"_s} << true;
    // German is skipped and English comes before Chinese, so the order of the list settles it.
    QTest::newRow("German then English then Chinese")
        << system << QStringList{u"de-DE"_s, u"en-GB"_s, u"zh-CN"_s} << false;
    QTest::newRow("French only") << system << QStringList{u"fr-FR"_s} << false;
    QTest::newRow("nothing") << system << QStringList{} << false;
    // A forced choice wins even when the system list names only the other language.
    QTest::newRow("English forced")
        << AppLocalePreference::english << QStringList{u"zh-CN"_s} << false;
    QTest::newRow("Chinese forced")
        << AppLocalePreference::chinese << QStringList{u"en-US"_s} << true;
}

void TestAppearance::preferredLanguages()
{
    QFETCH(AppLocalePreference, preference);
    QFETCH(QStringList, languages);
    QFETCH(bool, chinese);
    const QLocale locale = AppLocalePreferences::resolve(preference, languages);
    QCOMPARE(locale.language(), chinese ? QLocale::Chinese : QLocale::English);
    // The resolved locale must also select the matching string table, not just carry the right
    // language.
    QCOMPARE(AppStrings::forLocale(locale).isChinese(), chinese);
}

// Runs the whole path in a shown window: a click changes the controller, the binding passes the
// change to the theme and string scopes, and the section inside them picks it up.
void TestAppearance::changeReachesAnOpenView()
{
    Fixture f;
    f.controller->load();
    PlatformBrightness platform(VantleBrightness::Light);
    AppStringsScope window;
    auto *theme = new ThemeScope;
    window.setChild(theme);
    // Declared last among the objects it links, so it is destroyed first and does not outlive the
    // controller, platform, theme or window it was given.
    AppearanceBinding binding(*f.controller, platform, theme, &window);
    // Pins the system languages so that the result does not depend on the machine running the
    // test.
    binding.setPreferredLanguages([] { return QStringList{u"en-US"_s}; });
    auto *section = AppearancePreferenceSection::forController(*f.controller);
    theme->setChild(section);
    window.resize(420, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(ThemeScope::of(section).brightness, VantleBrightness::Light);
    QTest::mouseClick(section->themeTile(), Qt::LeftButton); // light
    QTest::mouseClick(section->themeTile(), Qt::LeftButton); // dark
    QCOMPARE(ThemeScope::of(section).brightness, VantleBrightness::Dark);

    QTest::mouseClick(section->languageTile(), Qt::LeftButton); // English
    QCOMPARE(section->themeTile()->title(), u"Theme"_s);
    QTest::mouseClick(section->languageTile(), Qt::LeftButton); // Chinese
    QVERIFY(window.appStrings().isChinese());
    QCOMPARE(section->themeTile()->title(), u"主题"_s);
    // The theme tile was not clicked again, yet its subtitle changed from English to Chinese, so a
    // language change relabels both tiles.
    QCOMPARE(section->themeTile()->subtitle(), u"深色"_s);
    QCOMPARE(section->languageTile()->subtitle(), u"中文"_s);
}

void TestAppearance::systemThemeFollowsTheDesktop()
{
    Fixture f;
    f.controller->load();
    PlatformBrightness platform(VantleBrightness::Dark);
    ThemeScope theme;
    // The strings scope may be null when only the theme matters. The check right after shows that
    // the binding applies the current brightness on construction, without waiting for a signal.
    AppearanceBinding binding(*f.controller, platform, &theme, nullptr);
    QCOMPARE(theme.theme().brightness, VantleBrightness::Dark);
    platform.setBrightness(VantleBrightness::Light);
    QCOMPARE(theme.theme().brightness, VantleBrightness::Light);
    // A forced theme ignores the desktop.
    f.controller->setThemePreference(AppThemePreference::dark);
    platform.setBrightness(VantleBrightness::Light);
    QCOMPARE(theme.theme().brightness, VantleBrightness::Dark);
    QCOMPARE(AppearanceBinding::brightnessFor(AppThemePreference::light, VantleBrightness::Dark),
             VantleBrightness::Light);
}

void TestAppearance::portalColorScheme_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<VantleBrightness>>("expected");

    QTest::newRow("prefers dark") << QVariant(uint(1)) << std::optional(VantleBrightness::Dark);
    // The value sits inside two nested D-Bus variants, and both layers have to be peeled off
    // before the number 2 is read.
    QTest::newRow("prefers light, wrapped")
        << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(uint(2)))))
        << std::optional(VantleBrightness::Light);
    QTest::newRow("no preference") << QVariant(uint(0)) << std::optional<VantleBrightness>();
    // Text is not converted: the string 1 gives no answer, although the number 1 means dark.
    QTest::newRow("text") << QVariant(u"1"_s) << std::optional<VantleBrightness>();
}

void TestAppearance::portalColorScheme()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<VantleBrightness>, expected);
    QCOMPARE(PlatformBrightness::fromPortalValue(value), expected);
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class, for the program to link.
QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
