// ZEEV_EnvironmentParser: the parser engine loaded with the grammar of the
// environment definition file and its lexical settings (keywords in any
// case, "--" comments, both quotes for texts, no escapes).
#pragma once

#include "zepr_parser.h"

class ZEEV_EnvironmentParser : public ZEPR_Parser {
public:
    explicit ZEEV_EnvironmentParser(zepr_src_enum source);
    ~ZEEV_EnvironmentParser() override = default;
};

class ZEEV_Environment;
class ZEEV_Disk;
class ZEOB_HWEnvironment;

// The statement callback: walks one statement's tree into the environment
// given as data.
void zeev_env_interp(void* data, zepr_tree* tree);
// The recursive walk with the current disk and system (null outside them).
void zeev_env_walk(zepr_tree* node, ZEEV_Environment* env, ZEEV_Disk* disk, ZEOB_HWEnvironment* system);
