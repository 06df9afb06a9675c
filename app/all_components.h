#pragma once

// Registers every component type of the engine and of the game (idempotent): what a
// template may name. The executable, tools, tests and benchmarks all call this one list.
void RegisterAllComponents();
