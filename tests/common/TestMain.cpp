// The main of every test executable: components first, so a test that loads a scene
// or copies a template finds every type its libraries define.
#include <gmock/gmock.h>

#include "tests/common/TestComponents.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    RegisterTestComponents();
    return RUN_ALL_TESTS();
}
