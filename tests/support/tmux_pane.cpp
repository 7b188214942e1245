// tmux_pane.cpp -- tmux servers and panes for the terminal tests.
#include "support/tmux_pane.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "support/run_program.h"

// Drives a private tmux server by running the tmux client once for each request. Start ends any
// earlier server and stores the socket path, which Tmux passes along every time; Lines, Text and
// Keys build on Tmux and address the session by the name "t" given here. The lone ";" arguments
// separate tmux commands within one call, and the status line is switched off before the session
// exists so that it takes no row from the pane.
bool TmuxPane::Start(const std::filesystem::path& socketPath, const std::string& command,
                     int columns, int rows) {
    Kill();
    socket = socketPath;
    return RunProgram({"tmux",
                       "-u",
                       "-S",
                       socket.string(),
                       "-f",
                       "/dev/null",
                       "start-server",
                       ";",
                       "set",
                       "-g",
                       "status",
                       "off",
                       ";",
                       "new-session",
                       "-d",
                       "-s",
                       "t",
                       "-x",
                       std::to_string(columns),
                       "-y",
                       std::to_string(rows),
                       command})
               .exitCode == 0;
}

// Clearing the socket makes a second call do nothing, so an explicit Kill followed by the
// destructor is fine.
void TmuxPane::Kill() {
    if (socket.empty()) return;
    RunProgram({"tmux", "-S", socket.string(), "kill-server"});
    socket.clear();
}

// The exit code is dropped, so a failed command shows only as tmux's error text in the result.
std::string TmuxPane::Tmux(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"tmux", "-u", "-S", socket.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, {.mergeErrors = true}).out;
}

std::vector<std::string> TmuxPane::Lines(bool colours) const {
    std::vector<std::string> capture = {"capture-pane", "-p", "-t", "t"};
    if (colours) capture.push_back("-e");
    std::istringstream text(Tmux(capture));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::string TmuxPane::Text() const {
    std::string all;
    for (const std::string& line : Lines()) all += line + "\n";
    return all;
}

void TmuxPane::Keys(const std::string& names) const {
    std::vector<std::string> command = {"send-keys", "-t", "t"};
    std::istringstream words(names);
    // Each word becomes an argument of its own: "Up Up Enter" sends three keys. A blank cannot be
    // sent as itself, only by its tmux name.
    for (std::string name; words >> name;) command.push_back(name);
    Tmux(command);
}

bool WaitUntil(const std::function<bool()>& done) {
    // 600 rounds of 50 ms make 30 s, plus the time that done() itself takes.
    for (int i = 0; i < 600; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
