# The browser build has no unit tests (they run on the desktop build); this only satisfies the
# top-level lookup.
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
