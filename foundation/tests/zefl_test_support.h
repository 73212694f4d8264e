// Helpers for the tests of channels, the preprocessor and the parser engine:
// a private temporary directory, settings set for one scope, and reading
// whole streams, files and channels.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ze_scratch_dir.h"
#include "zefl_channel.h"
#include "zeut_workbench.h"

// A directory of its own under the system's temporary directory, removed
// with everything in it at the end of the scope.
using TempDir = ZeScratchDir;

// Sets an environment setting for the scope, restoring the old value.
class ScopedSetting {
public:
    ScopedSetting(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    ~ScopedSetting()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Sets the debug letters for the scope (none afterwards).
class ScopedDebugFlags {
public:
    explicit ScopedDebugFlags(const char* letters) { zeut_set_debug_flags(ZEST_String(letters)); }
    ~ScopedDebugFlags() { zeut_set_debug_flags(ZEST_String()); }
    ScopedDebugFlags(const ScopedDebugFlags&) = delete;
    ScopedDebugFlags& operator=(const ScopedDebugFlags&) = delete;
};

// Everything written to a stream so far.
inline std::string ReadAll(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    int c;
    while ((c = std::fgetc(stream)) != EOF)
        text.push_back(static_cast<char>(c));
    return text;
}

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file channel whose raw reader a test can call: the pieces it hands
// out before Read joins them into lines.
class RawFileChannel : public ZEFL_File_Channel {
public:
    explicit RawFileChannel(const std::string& file) { Input_file(ZEST_String(file.c_str())); }
    // Every raw piece until the end of the file, line feeds kept.
    std::vector<std::string> Pieces()
    {
        std::vector<std::string> pieces;
        ZEST_String piece;
        try {
            for (;;) {
                Read_next(ZEST_String(), piece);
                pieces.emplace_back(piece.Text(), piece.DataSize());
            }
        } catch (const ZEFL_End_of_file&) { }
        return pieces;
    }
};

// The lines Read gives until the end of the input.
inline std::vector<std::string> ReadLines(ZEFL_IO_Channel& channel, const char* prompt = "")
{
    std::vector<std::string> lines;
    ZEST_String line;
    const ZEST_String p(prompt);
    while (channel.Read(p, line) == 1)
        lines.emplace_back(line.Text());
    return lines;
}
