#pragma once

#include <array>
#include <string>

namespace couteau {

// Every formula is worked out in this precision from the stored floats, and rounded to float
// when its result is stored.
using Extended = long double;

// A column of the record, indexed by a row, zone, edge or candidate number in int, as every
// part of the program counts them; an unsigned index is a conversion the build's warnings
// refuse, so the one convention holds.
template <typename T, std::size_t N>
struct Column : std::array<T, N> {
  constexpr T& operator[](int i) {
    return std::array<T, N>::operator[](static_cast<std::size_t>(i));
  }
  constexpr const T& operator[](int i) const {
    return std::array<T, N>::operator[](static_cast<std::size_t>(i));
  }
};

// Rows 0 (the mirror centre) to 6 of each column; row i, 1 to zoneCount, is zone i from the
// centre outwards.
using ZoneColumn = Column<float, 7>;
// Candidates 1 to 4; row 0 is unused.
using CandidateColumn = Column<float, 5>;

struct ZoneTable {
  ZoneColumn hx{};      // "Hx": outer edge radius of the zone, mm
  ZoneColumn hm{};      // "Hm": mean radius of the zone, mm
  ZoneColumn hm2R{};    // "Hm^2/R", mm
  ZoneColumn hm4f{};    // "Hm/4f"
  ZoneColumn md1{};     // "M D1": knife-edge reading, first series, mm
  ZoneColumn md2{};     // "M D2": knife-edge reading, second series, mm
  ZoneColumn md1d2{};   // "M D1 D2": mean of the two readings, mm
  ZoneColumn mv{};      // "M-V", mm
  ZoneColumn deltaC{};  // "Delta c": longitudinal aberration, mm
  ZoneColumn lbf{};     // "Lb*f*10^3µ": transverse aberration, µm
  ZoneColumn lbfp{};    // "Lb f/p": transverse aberration in diffraction radii
  ZoneColumn u6{};      // "û*10^6": slope error, µrad
};

// The one test record. Every number is a float, counts and flags included; every text holds
// code page 437 bytes.
struct MirrorTest {
  float diameter = 0;   // mm
  float radius = 0;     // radius of curvature, mm
  float zoneCount = 0;  // N, 1 to 6
  float focal = 0;      // mm
  float focalRatio = 0;
  float airyRadius = 0;  // diffraction radius p, µm
  float vOffset = 0;     // reading origin V, mm

  ZoneTable zoneTable;

  ZoneColumn readingExcess{};              // mm
  ZoneColumn profileHeight{};              // nm, at zone edges 0 to N
  CandidateColumn parabolaA{};             // nm per mm²
  CandidateColumn parabolaB{};             // nm
  Column<ZoneColumn, 5> parabolaHeight{};  // nm, [candidate][edge]
  CandidateColumn largestDeviation{};      // nm
  CandidateColumn lambdaRatio{};
  float bestParabola = 0;

  // Working fields of the reduction and the parabola search.
  ZoneColumn deviation{};
  ZoneColumn sortBuffer{};
  float highestHeight = 0;
  float lowestHeight = 0;
  float maxEdge = 0;
  float minEdge = 0;
  float candidateFits = 0;
  float pairDeviation = 0;
  float pairHolds = 0;

  // Dialogue state.
  float printRequested = 0;
  std::string clientRef;
  std::string inputText;
  float fieldError = 0;
  float fieldValue = 0;

  // Texts of the zone table, shared by the screen and the paper.
  std::string tableRule;
  std::string tableCells;
  std::string valueTemplate;
};

extern MirrorTest mirrorTest;

// A float used as an index: rounded to the nearest integer, halves to even.
int indexOf(float value);

}  // namespace couteau
