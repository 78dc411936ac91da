// Two machines whose diary folders a real sync engine (Syncthing) keeps alike, both on this machine:
// each engine has a home of its own and talks only to the other over 127.0.0.1 (no discovery, relays,
// NAT traversal, reporting or upgrades), and the real program runs on each folder. One pair of
// engines serves all the cases in turn: bringing them up and connecting them is the slow part.
// Every wait for the engines is bounded generously; when they fail, the test shows what they logged.
#include "ProgramRun.h"

#include <algorithm>
#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// A TCP port on 127.0.0.1 that nothing listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The body of a GET to 127.0.0.1:port, or empty when nothing answered.
std::string HttpGet(int port, const std::string& path, const std::string& apiKey) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nX-API-Key: " + apiKey + "\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n = 0; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                response.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const std::size_t body = response.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : response.substr(body + 4);
}

bool Holds(const std::string& json, const std::string& pattern) {
    return std::regex_search(json, std::regex(pattern));
}

// One machine: a Syncthing engine with its home, and the diary folder it shares with the other.
struct Machine {
    std::string name;
    TempDir home;
    TempDir folder;
    TempDir state; // the programs' XDG_STATE_HOME: their recovery files
    TempDir logs;
    std::string id;
    std::string apiKey;
    int guiPort = 0;
    int syncPort = 0;
    std::unique_ptr<Child> engine;

    std::string Get(const std::string& path) const { return HttpGet(guiPort, path, apiKey); }
    std::string EngineLog() const {
        return name + "'s engine said:\n" + ReadFile(logs.file("syncthing.log"));
    }
};

// The engines hold the folders and the programs only as long as the test: declared after the
// machines, the programs end first, then the engines, then the folders go.
class SyncEngine : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (HasFatalFailure())
            return;
        m_a.name = "A";
        m_b.name = "B";
        for (Machine* m : {&m_a, &m_b}) {
            // It tells the device ID on its standard error.
            const std::string out =
                Capture("syncthing generate --no-default-folder --home='" + m->home.path() + "' 2>&1 | cat");
            std::smatch id;
            ASSERT_TRUE(std::regex_search(out, id, std::regex("Device ID: ([A-Z0-9-]+)")))
                << "syncthing generate gave no device ID (is the syncthing package installed?):\n"
                << out;
            m->id = id[1];
            m->apiKey = "hiyomicho-test-" + m->name;
            m->guiPort = FreePort();
            m->syncPort = FreePort();
            Install(m->folder.path());
            // The program and its settings stay each machine's own; the marker says the folder is there.
            m->folder.write(".stignore", "/hiyomicho\n/hiyomicho.ini\n");
            std::filesystem::create_directory(m->folder.file(".stfolder"));
        }
        WriteConfig(m_a, m_b);
        WriteConfig(m_b, m_a);
        for (Machine* m : {&m_a, &m_b}) {
            m->engine = std::make_unique<Child>(
                std::vector<std::string>{"syncthing", "serve", "--home=" + m->home.path(), "--no-browser",
                                         "--no-restart", "--no-upgrade", "--no-default-folder",
                                         "--logfile=" + m->logs.file("syncthing.log")},
                std::vector<std::string>{"STNORESTART=1", "STNOUPGRADE=1", "STNODEFAULTFOLDER=1",
                                         "HOME=" + m->home.path()},
                m->home.path(), -1, m->logs.file("stderr.log"));
        }
        const bool connected = WaitFor(
            [&] {
                return m_a.engine->running() && m_b.engine->running() && Connected(m_a, m_b) &&
                       Connected(m_b, m_a);
            },
            120000ms);
        ASSERT_TRUE(connected) << "the engines did not connect\n" << EngineLogs();
    }

    static void WriteConfig(const Machine& self, const Machine& other) {
        const auto device = [](const Machine& m) {
            return "  <device id=\"" + m.id + "\" name=\"" + m.name +
                   "\" compression=\"metadata\" introducer=\"false\" autoAcceptFolders=\"false\">\n"
                   "    <address>tcp://127.0.0.1:" +
                   std::to_string(m.syncPort) + "</address>\n  </device>\n";
        };
        std::ofstream out(self.home.file("config.xml"), std::ios::trunc);
        out << "<configuration version=\"36\">\n"
               "  <folder id=\"diary\" label=\"diary\" path=\""
            << self.folder.path()
            << "\" type=\"sendreceive\" rescanIntervalS=\"5\" fsWatcherEnabled=\"true\" "
               "fsWatcherDelayS=\"1\" ignorePerms=\"true\">\n"
               "    <device id=\""
            << self.id << "\"></device>\n    <device id=\"" << other.id
            << "\"></device>\n"
               // Given whole: an element left out is zero, not the engine's default (no conflict copies).
               "    <filesystemType>basic</filesystemType>\n"
               "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
               "    <copiers>0</copiers>\n    <pullerMaxPendingKiB>0</pullerMaxPendingKiB>\n"
               "    <hashers>0</hashers>\n    <order>random</order>\n    <maxConflicts>10</maxConflicts>\n"
               "    <weakHashThresholdPct>25</weakHashThresholdPct>\n    <markerName>.stfolder</markerName>\n"
               "    <maxConcurrentWrites>2</maxConcurrentWrites>\n    "
               "<blockPullOrder>standard</blockPullOrder>\n"
               "    <copyRangeMethod>standard</copyRangeMethod>\n  </folder>\n"
            << device(self) << device(other)
            << "  <gui enabled=\"true\" tls=\"false\">\n    <address>127.0.0.1:" << self.guiPort
            << "</address>\n    <apikey>" << self.apiKey
            << "</apikey>\n  </gui>\n"
               "  <options>\n"
               "    <listenAddress>tcp://127.0.0.1:"
            << self.syncPort
            << "</listenAddress>\n"
               "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
               "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
               "    <relaysEnabled>false</relaysEnabled>\n"
               "    <natEnabled>false</natEnabled>\n"
               "    <urAccepted>-1</urAccepted>\n"
               "    <crashReportingEnabled>false</crashReportingEnabled>\n"
               "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
               "    <startBrowser>false</startBrowser>\n"
               "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
               "  </options>\n</configuration>\n";
    }

    static bool Connected(const Machine& self, const Machine& other) {
        const std::string json = self.Get("/rest/system/connections");
        const std::size_t at = json.find("\"" + other.id + "\"");
        return at != std::string::npos &&
               Holds(json.substr(at, json.find('}', at) - at), "\"connected\":\\s*true");
    }

    // Both engines idle with nothing to fetch, and each holding all the other has.
    bool Settled() const {
        for (const auto& [self, other] : {std::pair{&m_a, &m_b}, std::pair{&m_b, &m_a}}) {
            const std::string status = self->Get("/rest/db/status?folder=diary");
            const std::string completion = self->Get("/rest/db/completion?folder=diary&device=" + other->id);
            if (!Holds(status, "\"state\":\\s*\"idle\"") || !Holds(status, "\"needTotalItems\":\\s*0\\b") ||
                !Holds(completion, "\"completion\":\\s*100\\b") ||
                !Holds(completion, "\"needItems\":\\s*0\\b"))
                return false;
        }
        return true;
    }

    std::string EngineLogs() const { return m_a.EngineLog() + "\n" + m_b.EngineLog(); }

    // The environment of a program on `m`, its boxes and labels logged to `log` in the machine's logs.
    std::vector<std::string> EnvironmentOn(const Machine& m, const std::string& log) const {
        return WithVariables(Environment(),
                             {"XDG_STATE_HOME=" + m.state.path(),
                              "QT_QPA_GENERIC_PLUGINS=hiyomichoboxrecorder:" + m.logs.file(log)});
    }
    std::unique_ptr<Child> Start(const Machine& m, const std::string& log) const {
        return std::make_unique<Child>(std::vector<std::string>{m.folder.file("hiyomicho")},
                                       EnvironmentOn(m, log), m.folder.path());
    }

    // The lines of one program's log, whole.
    static std::vector<std::string> LogLines(const Machine& m, const std::string& log) {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(m.logs.file(log)));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static bool WaitForLine(const Machine& m, const std::string& log, const std::string& line,
                            std::chrono::milliseconds limit) {
        return WaitFor(
            [&] {
                const std::vector<std::string> lines = LogLines(m, log);
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            limit);
    }

    // The texts of the day `key` on `m`: its day file and its copies (the engine's conflict copies and
    // the program's own), by name.
    static std::map<std::string, std::string> TextsOfDay(const Machine& m, const std::string& key) {
        std::map<std::string, std::string> texts;
        for (const std::string& name : m.folder.entries()) {
            if (name == key + ".txt" || name.rfind(key + ".sync-conflict-", 0) == 0 ||
                name.rfind(key + ".outside-", 0) == 0)
                texts[name] = m.folder.read(name);
        }
        return texts;
    }
    static bool HasText(const std::map<std::string, std::string>& texts, const std::string& text) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const auto& entry) { return entry.second == text; });
    }

    // Machines before the programs: the programs end first, and the engines before their folders.
    Machine m_a;
    Machine m_b;
};

std::string Describe(const std::map<std::string, std::string>& texts) {
    std::string out;
    for (const auto& [name, text] : texts)
        out += "  " + name + ": \"" + text + "\"\n";
    return out;
}

TEST_F(SyncEngine, TheProgramOnEachMachineFollowsTheOtherAndNothingIsLost) {
    const std::string key = TodayKey();
    const std::string dayFile = key + ".txt";

    // Saved on A, shown on B: B, unedited, shows A's text without a pick, and its close leaves it.
    {
        auto a = Start(m_a, "a1.log");
        const std::string aWindow = WaitForDiaryWindow(*a);
        ASSERT_FALSE(aWindow.empty()) << "A's program showed no window";
        auto b = Start(m_b, "b1.log");
        const std::string bWindow = WaitForAnotherDiaryWindow(*b, aWindow);
        ASSERT_FALSE(bWindow.empty()) << "B's program showed no window";
        TypeAtEnd(aWindow, "from A");
        ASSERT_TRUE(CloseAndEnd(*a, aWindow, 15000ms));
        ASSERT_EQ(m_a.folder.read(dayFile), "from A");
        ASSERT_TRUE(WaitFor([&] { return m_b.folder.read(dayFile) == "from A"; }, 120000ms))
            << "A's save did not reach B\n"
            << EngineLogs();
        EXPECT_TRUE(WaitForLine(m_b, "b1.log", "label\tひよみ帳\tファイルサイズ： 6 byte", 15000ms))
            << "B's window did not take A's text";
        // Kept in the build folder for a person to look at: B beside A, showing what A saved.
        Capture("xdotool windowmove " + bWindow + " 640 0");
        Capture("import -window root sync_both_machines.png");
        ASSERT_TRUE(CloseAndEnd(*b, bWindow, 15000ms));
        const std::vector<std::string> lines = LogLines(m_b, "b1.log");
        EXPECT_NE(std::find(lines.begin(), lines.end(), "text\tひよみ帳\tfrom A"), lines.end())
            << "B's window did not show A's text when it closed";
        ASSERT_TRUE(WaitFor([&] { return Settled(); }, 120000ms)) << "the engines did not settle\n"
                                                                  << EngineLogs();
        EXPECT_EQ(m_a.folder.read(dayFile), "from A");
        EXPECT_EQ(m_b.folder.read(dayFile), "from A");
    }

    // A day file that arrives on B while its window is open: the engine brings it whole (the window's
    // calendar marks it at once; its count label keeps its text until the next pick, as it always has).
    {
        auto b = Start(m_b, "b2.log");
        const std::string bWindow = WaitForDiaryWindow(*b);
        ASSERT_FALSE(bWindow.empty());
        ASSERT_TRUE(WaitForLine(m_b, "b2.log", "label\tひよみ帳\t日記数： 1 file", 15000ms));
        const std::string other = key.substr(0, 4) + (key.substr(4) == "01" ? "02" : "01");
        m_a.folder.write(other + ".txt", "another day");
        EXPECT_TRUE(WaitFor([&] { return m_b.folder.read(other + ".txt") == "another day"; }, 120000ms))
            << "the day did not arrive on B\n"
            << EngineLogs();
        ASSERT_TRUE(CloseAndEnd(*b, bWindow, 15000ms));
    }

    // Both edit the same day: once both closed and the folders settled, both texts are on both
    // machines, in the day file and in a copy, whichever of the engine and the program made the copy.
    {
        auto a = Start(m_a, "a3.log");
        const std::string aWindow = WaitForDiaryWindow(*a);
        ASSERT_FALSE(aWindow.empty());
        auto b = Start(m_b, "b3.log");
        const std::string bWindow = WaitForAnotherDiaryWindow(*b, aWindow);
        ASSERT_FALSE(bWindow.empty());
        TypeAtEnd(aWindow, " A2");
        TypeAtEnd(bWindow, " B2");
        ASSERT_TRUE(CloseAndEnd(*a, aWindow, 15000ms));
        ASSERT_TRUE(CloseAndEnd(*b, bWindow, 15000ms));
    }
    const auto bothEverywhere = [&] {
        for (const Machine* m : {&m_a, &m_b}) {
            const auto texts = TextsOfDay(*m, key);
            if (!HasText(texts, "from A A2") || !HasText(texts, "from A B2"))
                return false;
        }
        return TextsOfDay(m_a, key) == TextsOfDay(m_b, key);
    };
    ASSERT_TRUE(WaitFor([&] { return bothEverywhere() && Settled(); }, 120000ms))
        << "A has\n"
        << Describe(TextsOfDay(m_a, key)) << "B has\n"
        << Describe(TextsOfDay(m_b, key)) << EngineLogs();
    // B's search finds the text that only a copy holds.
    {
        const std::string lost = m_b.folder.read(dayFile) == "from A A2" ? "B2" : "A2";
        auto b = Start(m_b, "b4.log");
        const std::string bWindow = WaitForDiaryWindow(*b);
        ASSERT_FALSE(bWindow.empty());
        std::string search;
        ASSERT_TRUE(PressUntil(
            bWindow, "ctrl+f",
            [&] {
                return !(search = FirstLine(Capture("xdotool search --onlyvisible --name '^検索$'"))).empty();
            },
            15000ms))
            << "no search window";
        Capture("xdotool windowactivate --sync " + search + " type --clearmodifiers --delay 100 '" + lost +
                "'");
        Capture("xdotool windowactivate --sync " + search + " key --clearmodifiers Return");
        EXPECT_TRUE(WaitFor(
            [&] {
                for (const std::string& line : LogLines(m_b, "b4.log")) {
                    if (std::regex_match(line, std::regex("label\t検索\t[0-9]+ 日、コピー [1-9][0-9]* 件見つかりました")))
                        return true;
                }
                return false;
            },
            15000ms))
            << "B's search did not find the copy that holds \"" << lost << "\"";
        Capture("import -window root sync_search_finds_copy.png");
        Press(search, "Escape");
        ASSERT_TRUE(CloseAndEnd(*b, bWindow, 15000ms));
    }

    // A's unsaved text is in its recovery file, which no engine carries: B's next start offers nothing.
    {
        auto a = Start(m_a, "a5.log");
        const std::string aWindow = WaitForDiaryWindow(*a);
        ASSERT_FALSE(aWindow.empty());
        TypeAtEnd(aWindow, " unsaved");
        const std::string typed = m_a.folder.read(dayFile) + " unsaved";
        const auto recoveryFiles = [](const std::string& root) {
            std::vector<std::string> found;
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
                 it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                if (it->path().filename().string().find(".unsaved-") != std::string::npos)
                    found.push_back(it->path().string());
            }
            return found;
        };
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const std::string& file : recoveryFiles(m_a.state.path())) {
                    if (ReadFile(file) == typed)
                        return true;
                }
                return false;
            },
            15000ms))
            << "A's program kept no recovery file of what was typed";
        // Once a file written on A after it has reached B, whatever the engine would carry has.
        m_a.folder.write("after-recovery", "x");
        ASSERT_TRUE(WaitFor([&] { return m_b.folder.read("after-recovery") == "x"; }, 120000ms))
            << EngineLogs();
        ASSERT_TRUE(WaitFor([&] { return Settled(); }, 120000ms)) << EngineLogs();
        EXPECT_TRUE(recoveryFiles(m_b.folder.path()).empty());

        auto b = Start(m_b, "b5.log");
        const std::string bWindow = WaitForAnotherDiaryWindow(*b, aWindow);
        ASSERT_FALSE(bWindow.empty()) << "B's program showed no window (a box in the way?)";
        for (const std::string& line : LogLines(m_b, "b5.log"))
            EXPECT_NE(line.rfind("box\t", 0), 0u) << "B's program showed a box: " << line;
        EXPECT_TRUE(recoveryFiles(m_b.state.path()).empty());
        ASSERT_TRUE(CloseAndEnd(*b, bWindow, 15000ms));
        ASSERT_TRUE(CloseAndEnd(*a, aWindow, 15000ms));
        EXPECT_EQ(m_a.folder.read(dayFile), typed);
    }
}

} // namespace
