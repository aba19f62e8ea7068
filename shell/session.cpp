// Scripted sessions on the headless backend. Each line is one action:
//   key NAME            a key press; "Ctrl+S", "Shift+Tab" hold the modifiers
//   type TEXT           characters typed
//   click X Y [right|middle]   a click at screen coordinates
//   move X Y / down [button] / up [button]
//   command ID [CODE]   WM_COMMAND posted to the main window
//   answer IDOK|IDCANCEL|IDYES|IDNO   the next message box's answer
//   wait MS             the clock moves on (timers fire)
//   wait-idle           nothing: every line runs once the program is idle
//   screenshot FILE     the virtual screen as a PNG file
//   echo TEXT           TEXT on standard output
//   startup             when start-up reached each of its steps and this
//                       line, in milliseconds, and how often the settings
//                       store was written, on standard output
//   quit                closes the main window, as its close box does
// Blank lines and lines starting with '#' are skipped.
#include "shell/session.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/headless.h"
#include "platform/windows.h"

#include "shell/info.h"
#include "shell/init.h"
#include "shell/main.h"

namespace {

struct NamedKey {
    const char* name;
    int vk;
};

constexpr NamedKey kKeys[] = {
    {"enter", 13},  {"return", 13},   {"escape", 27}, {"esc", 27},     {"tab", 9},     {"space", 32},
    {"delete", 46}, {"backspace", 8}, {"left", 37},   {"up", 38},      {"right", 39},  {"down", 40},
    {"pageup", 33}, {"pagedown", 34}, {"home", 36},   {"end", 35},     {"insert", 45}, {"plus", 107},
    {"minus", 109}, {"shift", 16},    {"ctrl", 17},   {"control", 17}, {"alt", 18},
};

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int Button(const std::string& word)
{
    if (word.empty() || word == "left")
        return 0;
    if (word == "right")
        return 1;
    if (word == "middle")
        return 2;
    return -1;
}

bool Number(const std::string& word, long* value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    *value = std::strtol(word.c_str(), &end, 10);
    return end && *end == '\0';
}

// A key with its modifiers, "Ctrl+Shift+Z".
bool PressKey(const std::string& spec)
{
    std::vector<int> held;
    size_t start = 0;
    for (;;) {
        const size_t plus = spec.find('+', start);
        const std::string part = spec.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const int vk = Session_KeyCode(part);
        if (!vk)
            return false;
        if (plus == std::string::npos || plus + 1 == spec.size()) {
            for (int m : held)
                Headless_KeyDown(m);
            Headless_KeyPress(vk);
            for (auto it = held.rbegin(); it != held.rend(); ++it)
                Headless_KeyUp(*it);
            return true;
        }
        held.push_back(vk);
        start = plus + 1;
    }
}

int Answer(const std::string& word)
{
    const std::string w = Lower(word);
    if (w == "idok" || w == "ok")
        return IDOK;
    if (w == "idcancel" || w == "cancel")
        return IDCANCEL;
    if (w == "idyes" || w == "yes")
        return IDYES;
    if (w == "idno" || w == "no")
        return IDNO;
    long n = 0;
    return Number(word, &n) ? int(n) : 0;
}

void CloseMainWindow(Session* s)
{
    s->quitAsked = true;
    if (hwndMain)
        PostMessage(hwndMain, WM_CLOSE, 0, 0);
    else
        PostQuitMessage(0);
}

void OnIdle(void* context)
{
    auto* s = static_cast<Session*>(context);
    if (!s->started) {
        // A user waits for the splash screen to go: it closes by its own timer.
        s->started = true;
        Headless_AdvanceClock(APROPOS_SPLASH_MS);
        return;
    }
    if (s->next < s->lines.size() && !s->quitAsked) {
        // One line per idle turn, so that what it caused is dispatched first.
        Session_RunLine(s, s->lines[s->next++]);
        return;
    }
    if (!s->quitAsked) {
        CloseMainWindow(s);
        return;
    }
    // The main window did not close (a dialog is still open): the loop ends anyway.
    s->forced = true;
    Headless_SetIdleHook(nullptr, nullptr);
    PostQuitMessage(1);
}

}  // namespace

int Session_KeyCode(const std::string& name)
{
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (std::isalnum(c))
            return c;
        return 0;
    }
    const std::string n = Lower(name);
    if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        const int k = std::atoi(n.c_str() + 1);
        return k >= 1 && k <= 24 ? 111 + k : 0;
    }
    for (const NamedKey& k : kKeys)
        if (n == k.name)
            return k.vk;
    return 0;
}

bool Session_Load(Session* s, const char* path)
{
    FILE* f = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "r");
    if (!f)
        return false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        s->lines.push_back(line);
    }
    if (f != stdin)
        std::fclose(f);
    return true;
}

bool Session_RunLine(Session* s, const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#')
        return true;
    std::string rest;
    std::getline(in, rest);
    const size_t first = rest.find_first_not_of(' ');
    rest = first == std::string::npos ? std::string() : rest.substr(first);
    std::istringstream args(rest);
    std::string a, b, c;
    args >> a >> b >> c;
    long x = 0, y = 0;
    bool ok = true;
    verb = Lower(verb);
    if (verb == "key") {
        ok = PressKey(a);
    } else if (verb == "type") {
        // Scripts are UTF-8 files; the program types Windows-1252.
        std::string text(rest.size() + 1, '\0');
        BOOL lossy = FALSE;
        text.resize(Platform_ProgramText(rest.c_str(), text.data(), DWORD(text.size()), &lossy));
        ok = !lossy;
        if (ok)
            Headless_TypeText(text.c_str());
    } else if (verb == "click") {
        ok = Number(a, &x) && Number(b, &y) && Button(Lower(c)) >= 0;
        if (ok)
            Headless_Click(int(x), int(y), Button(Lower(c)));
    } else if (verb == "move") {
        ok = Number(a, &x) && Number(b, &y);
        if (ok)
            Headless_MouseMove(int(x), int(y));
    } else if (verb == "down" || verb == "up") {
        const int button = Button(Lower(a));
        ok = button >= 0;
        if (ok)
            verb == "down" ? Headless_MouseDown(button) : Headless_MouseUp(button);
    } else if (verb == "command") {
        long code = 0;
        ok = Number(a, &x) && x > 0 && x <= 0xFFFF && (b.empty() || Number(b, &code)) && hwndMain;
        if (ok)
            PostMessage(hwndMain, WM_COMMAND, MAKEWPARAM(WORD(x), WORD(code)), 0);
    } else if (verb == "answer") {
        const int answer = Answer(a);
        ok = answer != 0;
        if (ok)
            Headless_QueueMessageBoxAnswer(answer);
    } else if (verb == "wait") {
        ok = Number(a, &x) && x >= 0;
        if (ok)
            Headless_AdvanceClock(DWORD(x));
    } else if (verb == "wait-idle") {
    } else if (verb == "screenshot") {
        ok = !rest.empty() && Headless_SaveScreenshot(rest.c_str());
    } else if (verb == "echo") {
        std::fprintf(s->out, "%s\n", rest.c_str());
        std::fflush(s->out);
    } else if (verb == "startup") {
        std::fprintf(s->out, "startup");
        for (int n = 0; n <= INIT_STEPS; n++)
            std::fprintf(s->out, " %d=%.3f", n, aInitStepMs[n]);
        std::fprintf(s->out, " idle=%.3f writes=%u\n", Init_MillisecondsSinceStart(), unsigned(Registry_WriteCount()));
        std::fflush(s->out);
    } else if (verb == "quit") {
        CloseMainWindow(s);
    } else {
        ok = false;
    }
    if (!ok) {
        s->errors++;
        std::fprintf(stderr, "velmora: script line not done: %s\n", line.c_str());
    }
    return ok;
}

void Session_Start(Session* s) { Headless_SetIdleHook(OnIdle, s); }
