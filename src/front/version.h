// The program's name and version, as the protocols announce them.
#pragma once

constexpr const char* PROGRAM_NAME = "Keldra";
constexpr const char* PROGRAM_VERSION = "1.0";
constexpr const char* PROGRAM_AUTHOR = "The Keldra developers";
