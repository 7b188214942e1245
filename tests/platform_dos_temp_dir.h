// platform_dos_temp_dir.h -- a fresh temporary directory per test for the DOS unit's tests.
//
// `DosTempDir` makes a directory with mkdtemp, makes it the current directory
// and maps drive C: to "/"; on tear-down it goes back to the previous current
// directory, restores the default drive map and removes the directory.
// `Touch` writes a small file, `Path` joins a name to the directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"

class DosTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::string templ =
            (std::filesystem::temp_directory_path() / "kubolux-dos-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        // the canonical form, as getcwd reports it
        dir = std::filesystem::canonical(templ).string();
        std::filesystem::current_path(dir);
        std::string error;
        ASSERT_TRUE(ConfigureDrives("C=/", error)) << error;
    }

    void TearDown() override {
        std::filesystem::current_path(previous);
        std::string error;
        ConfigureDrives("C=/", error);
        std::error_code ignored;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir, ignored);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    void Touch(const std::string& name, const std::string& contents = "x") const {
        std::ofstream(Path(name), std::ios::binary) << contents;
    }

    std::string dir;                 // the test's directory (absolute, canonical)
    std::filesystem::path previous;  // current directory before the test
};
