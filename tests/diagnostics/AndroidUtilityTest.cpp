/*
 * Checks what AndroidUtility reports about network, country and dialogs, both on a desktop and on
 * a phone. The desktop tests build small proc and sys trees in a temporary directory and point
 * AndroidUtility at them, so the result depends on the written routes and interfaces and not on
 * the machine. The phone tests switch the platform flag and install a fake AndroidServices whose
 * answers must come through. Dialogs are tried without a window, where a configured answer
 * decides, and with a recording backend. All of this is static state, which Reset clears around
 * each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics/AndroidUtility.h"
#include "platform/services/Application.h"
#include "platform/services/LogCapture.h"
#include "platform/services/SystemInfo.h"

namespace {

// The first line of the IPv4 routing table, with column names separated by tabs. Desktop cases
// supply only the rows below it.
constexpr const char* RouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

class AndroidUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the roots are assigned, so that the reset cannot undo them.
    Reset();
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("android_utility_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "proc" / "net");
    AndroidUtility::sysRoot = root_ / "sys";
    AndroidUtility::procRoot = root_ / "proc";
  }
  void TearDown() override {
    Reset();
    std::filesystem::remove_all(root_);
  }
  // Static state of three classes is cleared together, because the platform flag and the locale
  // also steer AndroidUtility. The phone test calls this again between its passes.
  static void Reset() {
    AndroidUtility::ResetStatics();
    engine::Application::ResetStatics();
    engine::SystemInfo::ResetStatics();
  }

  void Write(const std::filesystem::path& relative, const std::string& text) const {
    // Creates missing parent directories, so callers can write any path below the root without
    // preparing it.
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  // An interface of the kernel's list: its hardware type, a wireless marker, a link speed in Mbit/s.
  void Interface(const std::string& name, int type, bool wireless, std::optional<int> speed = std::nullopt) const {
    const std::filesystem::path dir = std::filesystem::path("sys/class/net") / name;
    Write(dir / "type", std::to_string(type) + "\n");
    // The marker is a directory whose presence alone counts. Without a speed no file is written,
    // so the interface exists but its speed is unknown.
    if (wireless) std::filesystem::create_directories(root_ / dir / "wireless");
    if (speed) Write(dir / "speed", std::to_string(*speed) + "\n");
  }

  std::filesystem::path root_;
  engine::LogCapture capture_;
};

// The routes of one desktop and what must be reported for them. expectedKbps is checked for both
// directions, as a desktop link has a single speed.
struct DesktopCase {
  const char* name;
  std::optional<std::string> routes;  // absent: the routing table cannot be read
  std::string ipv6Routes;
  std::string expectedType;
  std::string expectedGen;
  int32_t expectedKbps;
};
// Test listings show the case name instead of its bytes.
void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }

class AndroidUtilityDesktopTest : public AndroidUtilityTest, public ::testing::WithParamInterface<DesktopCase> {};

// All cases share the same five interfaces and differ only in their routes. With wlan0 at metric
// 600 and eth0 at 100, the lower metric wins and the answer is ETHERNET. A route with flags 0002
// lacks the lowest bit that 0003 has, so it counts as down and wlan0 is chosen. In Ipv6Only the lo
// route is passed over in the same way, 00200200 against 00450003. The interface wwan0 has a route
// but is not listed below, which gives ERROR.
TEST_P(AndroidUtilityDesktopTest, NetworkOfTheDefaultRoute) {
  const DesktopCase& c = GetParam();
  Interface("lo", 772, false);
  // The only interface with a speed: 1000 Mbit/s is reported as 1000000 kbit/s, and the others
  // report 0.
  Interface("eth0", 1, false, 1000);
  // Has the same type as eth0; only the wireless marker tells the two apart.
  Interface("wlan0", 1, true);
  Interface("ppp0", 512, false);
  Interface("tun0", 65534, false);
  // An absent value leaves the file out altogether, which differs from an empty one, where the
  // table is readable but has no rows.
  if (c.routes) Write("proc/net/route", RouteHeader + *c.routes);
  Write("proc/net/ipv6_route", c.ipv6Routes);

  EXPECT_EQ(AndroidUtility::GetNetworkType(), c.expectedType);
  EXPECT_EQ(AndroidUtility::GetNetworkGen(), c.expectedGen);
  EXPECT_EQ(AndroidUtility::GetLinkDownstreamBandwidthKbps(), c.expectedKbps);
  EXPECT_EQ(AndroidUtility::GetLinkUpstreamBandwidthKbps(), c.expectedKbps);
  EXPECT_EQ(AndroidUtility::GetMobileNetworkOperator(), "--");
  EXPECT_EQ(AndroidUtility::GetApi(), 0);
  // Network type and generation each log the failure once, which makes two. The bandwidth calls
  // return 0 without logging this line.
  EXPECT_EQ(capture_.Count(engine::LogLevel::Error, "Android request exception: "),
            c.expectedType == "ERROR" ? 2u : 0u);
}

// Rows: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
INSTANTIATE_TEST_SUITE_P(
    Routes, AndroidUtilityDesktopTest,
    ::testing::Values(
        DesktopCase{"Wifi", "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n", "", "WIFI", "--", 0},
        DesktopCase{"Ethernet",
                    "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                    "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
                    "", "ETHERNET", "--", 1000000},
        DesktopCase{"LowestMetricWins",
                    "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                    "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
                    "", "ETHERNET", "--", 1000000},
        DesktopCase{"DownRouteIgnored",
                    "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                    "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
                    "", "WIFI", "--", 0},
        DesktopCase{"Dialup", "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "", "MOBILE", "--", 0},
        DesktopCase{"Tunnel", "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "", "VPN", "--", 0},
        DesktopCase{"Ipv6Only", "",
                    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n"
                    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                    "fe800000000000000000000000000001 00000400 00000001 00000000 00450003 wlan0\n",
                    "WIFI", "--", 0},
        DesktopCase{"NoDefaultRoute", "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", "", "ERROR",
                    "ERROR", 0},
        DesktopCase{"InterfaceNotListed", "wwan0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "", "ERROR",
                    "ERROR", 0},
        DesktopCase{"RoutingTableUnreadable", std::nullopt, "", "ERROR", "ERROR", 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AndroidUtilityTest, ErrorLineNamesTheCause) {
  // A header without rows: the table can be read but offers no default route.
  Write("proc/net/route", RouteHeader);
  EXPECT_EQ(AndroidUtility::GetNetworkType(), "ERROR");
  EXPECT_TRUE(capture_.Contains(engine::LogLevel::Error, "Android request exception: no active network"));
}

// Stands in for the phone. The override type, generation, bandwidths and operator are fixed and
// differ from the desktop results, so a test can tell that an answer came from here.
class FakeAndroidServices : public AndroidServices {
 public:
  std::optional<std::string> typeName;       // absent: no active network
  std::optional<std::string> localeCountry;  // absent: no default locale
  int api = 0;
  // Lets a test prove that the API level is asked for once and then remembered.
  int apiReads = 0;

  int GetApiLevel() override {
    ++apiReads;
    return api;
  }
  std::optional<std::string> GetDefaultLocaleCountry() override { return localeCountry; }
  std::string GetActiveNetworkTypeName() override {
    // Having no network is signalled by an exception, which AndroidUtility must turn into "ERROR".
    if (!typeName) throw std::runtime_error("no active network");
    return *typeName;
  }
  std::string GetMobileNetworkOverrideType() override { return "NR"; }
  std::string GetMobileNetworkOverrideGen() override { return "5G"; }
  int GetLinkDownstreamBandwidthKbps() override { return 20480; }
  int GetLinkUpstreamBandwidthKbps() override { return 5120; }
  std::string GetMobileNetworkOperator() override { return "Vodafone DE"; }
};

TEST_F(AndroidUtilityTest, MobilePlatformAsksThePhone) {
  struct Case {
    std::optional<std::string> typeName;
    int api;
    const char* type;
    const char* gen;
    const char* mobileOperator;
  };
  // The override answers count only for mobile data from API 33 on: MOBILE with 33 becomes NR and
  // 5G, with 32 it stays MOBILE with no generation, and WIFI is never overridden. The operator
  // depends on the API level alone, so it is known even without a network.
  for (const Case& c :
       {Case{"WIFI", 33, "WIFI", "--", "Vodafone DE"}, Case{"MOBILE", 33, "NR", "5G", "Vodafone DE"},
        Case{"MOBILE", 32, "MOBILE", "--", "--"}, Case{std::nullopt, 33, "ERROR", "ERROR", "Vodafone DE"}}) {
    SCOPED_TRACE(c.typeName.value_or("none") + " api " + std::to_string(c.api));
    // The remembered API level must be dropped here; otherwise the pass with 32 would still work
    // with the 33 of the pass before. The platform flag is cleared too and so is set again
    // afterwards.
    Reset();
    engine::Application::SetMobilePlatform(true);
    auto phone = std::make_shared<FakeAndroidServices>();
    phone->typeName = c.typeName;
    phone->api = c.api;
    AndroidUtility::services = phone;

    EXPECT_EQ(AndroidUtility::GetNetworkType(), c.type);
    EXPECT_EQ(AndroidUtility::GetNetworkGen(), c.gen);
    EXPECT_EQ(AndroidUtility::GetMobileNetworkOperator(), c.mobileOperator);
    EXPECT_EQ(AndroidUtility::android13_or_later(), c.api > 32);
    EXPECT_EQ(AndroidUtility::GetLinkDownstreamBandwidthKbps(), 20480);
    EXPECT_EQ(AndroidUtility::GetLinkUpstreamBandwidthKbps(), 5120);
    // One read serves all the calls above, although several of them depend on the level.
    EXPECT_EQ(phone->apiReads, 1);
  }
}

TEST_F(AndroidUtilityTest, MobilePlatformWithoutThePhoneReportsErrors) {
  // The flag is set but no services are installed. The network query catches the failure and
  // reports it as text, while GetApi lets the exception reach its caller.
  engine::Application::SetMobilePlatform(true);
  EXPECT_EQ(AndroidUtility::GetNetworkType(), "ERROR");
  EXPECT_THROW(AndroidUtility::GetApi(), std::runtime_error);
}

TEST_F(AndroidUtilityTest, CountryOfTheLocale) {
  struct Case {
    const char* locale;
    const char* country;
  };
  // The country is the part between the underscore and the dot, so "de_DE.UTF-8" gives DE. The dot
  // may be missing, as in "pt_BR"; without an underscore, as in "C", the answer is "--".
  for (const Case c : {Case{"de_DE.UTF-8", "DE"}, Case{"pt_BR", "BR"}, Case{"C", "--"}, Case{"", "--"}}) {
    SCOPED_TRACE(c.locale);
    engine::SystemInfo::SetLocale(c.locale);
    EXPECT_EQ(AndroidUtility::GetCountryISO(), c.country);
    EXPECT_TRUE(capture_.Contains(std::string("Android lang: ") + c.country));
  }
}

TEST_F(AndroidUtilityTest, CountryOfThePhoneLocale) {
  engine::Application::SetMobilePlatform(true);
  engine::SystemInfo::SetLocale("de_DE.UTF-8");  // the phone's answer wins
  auto phone = std::make_shared<FakeAndroidServices>();
  AndroidUtility::services = phone;
  struct Case {
    std::optional<std::string> localeCountry;
    const char* country;
  };
  // An answer from the phone is passed on unchanged, and only an absent one becomes "--". The
  // desktop locale, which would give DE, is not used as a fallback.
  for (const Case& c : {Case{"FR", "FR"}, Case{"", ""}, Case{std::nullopt, "--"}}) {
    SCOPED_TRACE(c.country);
    // The same phone changes its answer between calls, so the country must be asked for each time
    // and not remembered like the API level.
    phone->localeCountry = c.localeCountry;
    EXPECT_EQ(AndroidUtility::GetCountryISO(), c.country);
  }
}

// Keeps the request and the callback and returns without answering, so a test can look at the
// state while the dialog is still open and click later.
class RecordingDialog : public AlertDialogBackend {
 public:
  void Show(const AlertDialogRequest& request, std::function<void(int)> onClick) override {
    shown.push_back(request);
    click = std::move(onClick);
  }
  std::vector<AlertDialogRequest> shown;
  std::function<void(int)> click;
};

// Without a window nobody can be asked: unless a program configured an answer, the negative button.
TEST_F(AndroidUtilityTest, HeadlessDialogAnswersWithTheConfiguredButtonElseTheNegativeOne) {
  struct Case {
    std::optional<int> answer;
    bool hasNegative;
    bool hasNeutral;
    // Empty means that the callback must not run at all.
    std::optional<int> clicked;
  };
  // Buttons are numbered 0 positive, 1 negative, 2 neutral. An answer naming a button the dialog
  // lacks, such as 2 without a neutral one or 5, clicks nothing and does not fall back to the
  // negative button. That fallback applies only when no answer is configured, and only if a
  // negative button exists.
  for (const Case c : {Case{0, true, false, 0}, Case{1, true, false, 1}, Case{2, true, true, 2},
                       Case{2, true, false, std::nullopt}, Case{5, true, true, std::nullopt},
                       Case{std::nullopt, true, false, 1}, Case{std::nullopt, false, true, std::nullopt}}) {
    SCOPED_TRACE(c.answer.value_or(-1));
    AndroidUtility::headlessAlertAnswer = c.answer;
    // Declared anew for each pass, so a click from an earlier case cannot be mistaken for this
    // one.
    std::optional<int> clicked;
    AndroidUtility::ShowAlertDialog(
        "Upload statistics?", "Upload", c.hasNegative ? std::optional<std::string>("Cancel") : std::nullopt,
        c.hasNeutral ? std::optional<std::string>("Later") : std::nullopt, [&](int which) { clicked = which; });
    EXPECT_EQ(clicked, c.clicked);
  }
  EXPECT_TRUE(capture_.Contains(engine::LogLevel::Warning, "Upload statistics?"));
}

TEST_F(AndroidUtilityTest, WindowDialogReportsTheChosenButton) {
  auto dialog = std::make_shared<RecordingDialog>();
  AndroidUtility::alertDialogBackend = dialog;
  std::optional<int> clicked;

  AndroidUtility::ShowAlertDialog("Quit?", "Yes", std::nullopt, std::nullopt, [&](int which) { clicked = which; });
  // Fatal, because the checks below index the first request.
  ASSERT_EQ(dialog->shown.size(), 1u);
  EXPECT_EQ(dialog->shown[0].description, "Quit?");
  EXPECT_EQ(dialog->shown[0].positiveButtonName, "Yes");
  EXPECT_FALSE(dialog->shown[0].negativeButtonName);
  // Showing the dialog must not answer it; the callback runs only once the backend reports a
  // button.
  EXPECT_FALSE(clicked);

  dialog->click(AlertDialogBackend::PositiveButton);
  EXPECT_EQ(clicked, 0);
}

}  // namespace
