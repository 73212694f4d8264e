// Test helper shared by the libraries' tests that make databases of the CVN73
// stand-in: adds a user through the stand-in's administration interface with
// its password hashed at the least cost, so that the many log-ons of a test
// stay fast (cvnadm hashes with the interactive limits).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_secret.h"

inline void ze_add_fast_user(const std::string& path, const std::string& user, const std::string& password)
{
    std::string error;
    CVN_SetCheapPasswordHashing(true);
    EXPECT_EQ(CVN_AddUser(path, user, password, &error), CVN_OK) << error;
    CVN_SetCheapPasswordHashing(false);
}
