// tmux_pane.h -- a program in a real terminal for the tests: a tmux server of its own, one pane.
//
// TmuxPane::Start runs a shell command in a detached pane of the given size
// on a server whose socket lies in the test's scratch directory (never the
// user's tmux). Lines() reads the pane back (with `colours`: with the SGR
// sequences of capture-pane -e), Keys() types tmux key names, Tmux() runs any
// tmux command there. WaitUntil polls a condition for up to half a minute.
// The destructor ends the server.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TmuxPane {
    std::filesystem::path socket;  // the server's socket; empty: none started

    ~TmuxPane() { Kill(); }
    // Starts `command` (through sh) in a pane of columns × rows on a new server at `socketPath`.
    bool Start(const std::filesystem::path& socketPath, const std::string& command, int columns,
               int rows);
    void Kill();
    // A tmux command to the server; its output (stderr merged).
    std::string Tmux(const std::vector<std::string>& arguments) const;
    std::vector<std::string> Lines(bool colours = false) const;
    std::string Text() const;                   // the lines, each ended by '\n'
    void Keys(const std::string& names) const;  // tmux key names separated by blanks
};

// Polls `done` every 50 ms; false when it still fails after half a minute.
bool WaitUntil(const std::function<bool()>& done);
