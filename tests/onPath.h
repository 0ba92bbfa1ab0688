/*
 * A suite derives from onPath and is named in ZUNO_ON_EVERY_PATH; the chosen path outlives the
 * fixture, so TearDown has to set it back.
 */
#pragma once
// Runs a test once on every instruction-set path, skipping the paths this CPU lacks.
#include <gtest/gtest.h>

#include "engine/isaPath.h"

inline void PrintTo(isaPath p, std::ostream* os) { *os << isaPathName(p); }

class onPath : public testing::TestWithParam<isaPath> {
protected:
  void SetUp() override {
    if (!cpuHas(GetParam())) GTEST_SKIP() << "this CPU has no " << isaPathName(GetParam());
    useIsaPath(GetParam());
  }
  // gtest calls this after a skipped SetUp as well. It sets the best path, not the one used
  // before.
  void TearDown() override { useIsaPath(bestIsaPath()); }
};

// gtest takes only letters, digits and underscores in these names, so isaPathName must keep to
// them.
#define ZUNO_ON_EVERY_PATH(suite)                                                                  \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(kIsaPaths),                                  \
                           [](const testing::TestParamInfo<isaPath>& info) {                       \
                             return std::string(isaPathName(info.param));                          \
                           })
