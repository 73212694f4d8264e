// The repository object type codes (ze_type_t) as named constants. The code
// is stored in ZE_TYPE of ZE_OBJECT and names the kind of every object,
// navigator node and user-rule category; the foundation maps each code to
// its symbolic name and display message (zeut_symbol_name, zeut_map_symbol,
// zeut_symbol), so this header only gives the codes their names.
#pragma once

#include <cstdint>

#include "zeut_utility.h"

using ze_bool_t = int32_t;  // as in zedb_connection.h

constexpr ze_type_t ZE_K_OBJ_UNKNOWN_SYSTEM = 2;
constexpr ze_type_t ZE_K_OBJ_TUNE_SESSION = 10;
constexpr ze_type_t ZE_K_OBJ_DATABASE = 100;
constexpr ze_type_t ZE_K_OBJ_SESSION = 101;
constexpr ze_type_t ZE_K_OBJ_INSTANCE = 200;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_PARAMS = 202;
constexpr ze_type_t ZE_K_OBJ_IP_COMPATIBLE = 203;
constexpr ze_type_t ZE_K_OBJ_IP_DB_BLOCK_BUFFERS = 204;
constexpr ze_type_t ZE_K_OBJ_IP_SHARED_POOL_SIZE = 205;
constexpr ze_type_t ZE_K_OBJ_IP_SHARED_POOL_RES_SIZE = 206;
constexpr ze_type_t ZE_K_OBJ_IP_SPR_SIZE_MIN_ALLOC = 207;
constexpr ze_type_t ZE_K_OBJ_IP_LOG_BUFFER = 208;
constexpr ze_type_t ZE_K_OBJ_IP_SORT_DIRECT_WRITE = 209;
constexpr ze_type_t ZE_K_OBJ_IP_SORT_WRITE_BUFFERS = 210;
constexpr ze_type_t ZE_K_OBJ_IP_SORT_WRITE_BUFFER_SIZE = 211;
constexpr ze_type_t ZE_K_OBJ_IP_SORTAREA_SIZE = 212;
constexpr ze_type_t ZE_K_OBJ_IP_SORTAREA_RETAIN_SIZE = 213;
constexpr ze_type_t ZE_K_OBJ_IP_ROLLBACK_SEGMENTS = 214;
constexpr ze_type_t ZE_K_OBJ_IP_DB_FILE_MBR_COUNT = 215;
constexpr ze_type_t ZE_K_OBJ_IP_DB_FILE_SWRITES = 216;
constexpr ze_type_t ZE_K_OBJ_IP_LOG_CKPOINT_INTERVAL = 217;
constexpr ze_type_t ZE_K_OBJ_IP_LOG_CKPOINT_TIMEOUT = 218;
constexpr ze_type_t ZE_K_OBJ_IP_OPEN_CURSORS = 219;
constexpr ze_type_t ZE_K_OBJ_IP_DB_WRITERS = 220;
constexpr ze_type_t ZE_K_OBJ_IP_PARAL_MIN_SERVERS = 221;
constexpr ze_type_t ZE_K_OBJ_IP_PARAL_MAX_SERVERS = 222;
constexpr ze_type_t ZE_K_OBJ_IP_CHECKPOINT_PROCESS = 223;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_SGA = 300;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_SORT = 301;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_PARALLEL_QUERY = 302;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_IO = 303;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_RGS = 304;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_MTS = 305;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_OTHER = 320;
constexpr ze_type_t ZE_K_OBJ_INSTANCE_STATS = 399;
constexpr ze_type_t ZE_K_OBJ_LSCHEMA = 400;
constexpr ze_type_t ZE_K_OBJ_TABLE = 401;
constexpr ze_type_t ZE_K_OBJ_COLUMN = 402;
constexpr ze_type_t ZE_K_OBJ_CONSTRAINT = 403;
constexpr ze_type_t ZE_K_OBJ_CONSTRAINT_COLUMN = 404;
constexpr ze_type_t ZE_K_OBJ_TRIGGER = 405;
constexpr ze_type_t ZE_K_OBJ_TRIGGER_COLUMN = 406;
constexpr ze_type_t ZE_K_OBJ_VIEW = 407;
constexpr ze_type_t ZE_K_OBJ_INDEX = 408;
constexpr ze_type_t ZE_K_OBJ_INDEX_EP = 409;
constexpr ze_type_t ZE_K_OBJ_INDEX_PARAM = 410;
constexpr ze_type_t ZE_K_OBJ_INDEX_AN = 411;
constexpr ze_type_t ZE_K_OBJ_INDEX_COLUMN = 412;
constexpr ze_type_t ZE_K_OBJ_CLUSTER = 413;
constexpr ze_type_t ZE_K_OBJ_SEQUENCE = 414;
constexpr ze_type_t ZE_K_OBJ_SNAPSHOT = 415;
constexpr ze_type_t ZE_K_OBJ_STORED_FUNCTION = 416;
constexpr ze_type_t ZE_K_OBJ_PACKAGE = 417;
constexpr ze_type_t ZE_K_OBJ_PROCEDURE = 418;
constexpr ze_type_t ZE_K_OBJ_TABLESPACE = 500;
constexpr ze_type_t ZE_K_OBJ_SEGMENT = 501;
constexpr ze_type_t ZE_K_OBJ_DATAFILE = 503;
constexpr ze_type_t ZE_K_OBJ_SYNONYM = 504;
constexpr ze_type_t ZE_K_OBJ_PUBLIC_SYNONYM = 505;
constexpr ze_type_t ZE_K_OBJ_DB_USER = 506;
constexpr ze_type_t ZE_K_OBJ_DB_USER_QUOTA = 507;
constexpr ze_type_t ZE_K_OBJ_DATAFILE_UI = 513;
constexpr ze_type_t ZE_K_OBJ_ENVIRONMENT = 600;
constexpr ze_type_t ZE_K_OBJ_HW_SYSTEM = 601;
constexpr ze_type_t ZE_K_OBJ_HW_DISK = 602;
constexpr ze_type_t ZE_K_OBJ_HW_NETWORK = 603;
constexpr ze_type_t ZE_K_OBJ_OS_USER = 604;
constexpr ze_type_t ZE_K_OBJ_WORKLOAD = 700;
constexpr ze_type_t ZE_K_OBJ_APPLICATION = 701;
constexpr ze_type_t ZE_K_OBJ_PROGRAM = 702;
constexpr ze_type_t ZE_K_OBJ_TRANSACTION = 703;
constexpr ze_type_t ZE_K_OBJ_REQUEST = 704;
constexpr ze_type_t ZE_K_OBJ_FILE = 800;
constexpr ze_type_t ZE_K_OBJ_IMAGE = 801;
constexpr ze_type_t ZE_K_OBJ_CTRLPARAM = 900;
constexpr ze_type_t ZE_K_OBJ_CTRL_DBSIZE = 910;
constexpr ze_type_t ZE_K_OBJ_CTRL_DESIGN = 911;
constexpr ze_type_t ZE_K_OBJ_CTRL_RGS = 912;
constexpr ze_type_t ZE_K_OBJ_CTRL_WORKLOAD = 915;
constexpr ze_type_t ZE_K_OBJ_CTRL_ACCESS = 916;
constexpr ze_type_t ZE_K_OBJ_CTRL_UNSDOWNTIME = 917;
constexpr ze_type_t ZE_K_OBJ_CTRL_SCHDOWNTIME = 918;
constexpr ze_type_t ZE_K_OBJ_CTRL_PEAKREAD = 919;
constexpr ze_type_t ZE_K_OBJ_CTRL_PEAKWRITE = 920;
constexpr ze_type_t ZE_K_OBJ_CTRL_TPMON = 921;
// The foundation's symbolic name of 922 is "ZE_K_OBJ_CTRL_VORDAPP"; the object
// model names the constant as its type-code table does.
constexpr ze_type_t ZE_K_OBJ_CTRL_VELDSAPP = 922;
constexpr ze_type_t ZE_K_OBJ_BASE = 9997;
constexpr ze_type_t ZE_K_OBJ_COMMON = 9998;

// Folder nodes of the navigator (expanded and collapsed); never a row's type.
constexpr ze_type_t ZE_K_OBJ_CONTAINER_OPEN = 9000;
constexpr ze_type_t ZE_K_OBJ_CONTAINER = 9001;
// A missing ancestor in a hierarchy walk: no object kind.
constexpr ze_type_t ZE_K_OBJ_NO_KIND = 9999;
