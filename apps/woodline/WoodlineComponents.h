// RegisterWoodlineComponents(): every component type any of the program's scenes names, those of
// the engine, CoreKit, the game and the demo scene, registered once for the application, the
// tests, the benchmarks and the fuzz targets alike. Depends on each library's registration.
#pragma once

void RegisterWoodlineComponents();
