/*
 * Checks that a holder gives up each number it held exactly once, on replacement or on
 * destruction.
 */
#include "core/MyLuaHandler.h"

#include <gtest/gtest.h>

TEST(MyLuaHandler, HoldsOneNumberAndGivesItUpOnce) {
    // The count is shared by all holders, so the checks compare against this starting value.
    const long before = MyLuaHandler::unregisteredCount();
    {
        MyLuaHandler empty;
        EXPECT_EQ(empty.getHandler(), 0);
    }
    EXPECT_EQ(MyLuaHandler::unregisteredCount(), before) << "an empty holder tells nobody";

    {
        MyLuaHandler holder;
        holder.registerLuaHandler(5);
        EXPECT_EQ(holder.getHandler(), 5);
        holder.registerLuaHandler(9);  // replaces: the old number is given up first
        EXPECT_EQ(holder.getHandler(), 9);
        EXPECT_EQ(MyLuaHandler::unregisteredCount(), before + 1);
    }
    EXPECT_EQ(MyLuaHandler::unregisteredCount(), before + 2) << "destruction gives up the last number";
}
