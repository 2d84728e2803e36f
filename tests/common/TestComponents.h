// RegisterTestComponents(): defined once per test executable (its TestComponents.cpp), calling
// the registration function of every library whose components its tests create, load or copy.
// The shared test main calls it before the tests run. Depends on nothing.
#pragma once

void RegisterTestComponents();
