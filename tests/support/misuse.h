#pragma once
// A misuse of the engine fails loudly at its cause: a debug build (the sanitizer run) stops
// the process with the message, a release build throws std::logic_error with it. These
// check either, whatever the build, with one pattern: a plain substring of the message
// (letters, digits, spaces and quotes only, so that it reads the same as a death test's
// regular expression).

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#ifdef NDEBUG
#define EXPECT_MISUSE(statement, text)                                                    \
  do {                                                                                    \
    try {                                                                                 \
      statement;                                                                          \
      ADD_FAILURE() << "no misuse reported by: " #statement;                              \
    } catch (const std::logic_error& misuse) {                                            \
      EXPECT_NE(std::string(misuse.what()).find(text), std::string::npos)                 \
          << "the message \"" << misuse.what() << "\" does not say \"" << (text) << "\""; \
    }                                                                                     \
  } while (false)
#else
#define EXPECT_MISUSE(statement, text) EXPECT_DEATH(statement, text)
#endif
