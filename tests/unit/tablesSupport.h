// The fixture of the text, table and module-mark tests: every test works above a mark of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/modules.h"
#include "runtime/storage.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "tests/unit/testSupport.h"
#include "toplevel/errors.h"

// Each test starts with a module mark and drops back to it at the end, so whatever it adds
// to the shared tables (and the invented-text counters) is gone again for the next test.
class TablesTest : public ::testing::Test {
protected:
    int mark = 0;

    void SetUp() override {
        ensureInstalled();
        sp = -1;
        mark = startNewModule();
    }
    void TearDown() override {
        dropModulesFrom(mark);
        savedExpr = NIL;               // as after a reset with no last expression
        savedTextStart = TEXT_SIZE;
        sp = -1;
    }

    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};
