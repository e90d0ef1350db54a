#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "entry.h"
#include "frame.h"
#include "language.h"
#include "mirror_record.h"
#include "number_field.h"
#include "runtime.h"

namespace couteau {

namespace {

constexpr int kFieldColumn = 30;

float& edgeRadius(int zone) {
  return mirrorTest.zoneTable.hx[zone];
}

float& meanRadius(int zone) {
  return mirrorTest.zoneTable.hm[zone];
}

// Reads the field on the row until it holds a number above 0.
void readPositiveField(int row, int blanks, float& target, TypedField field) {
  do {
    readNumberField(row, kFieldColumn, blanks);
    target = mirrorTest.fieldValue;
  } while (!(target > 0));
  testLog().fieldAccepted(field, keyboard().lastLine());
}

// Blanks the rows a refused zone field took, from its prompt's row to the line end of the
// number (the line reader's own refusals, when any, stand in between), and leaves the cursor
// at the prompt.
void blankZoneRows(int firstRow) {
  const int lastRow = std::max(firstRow, screen().display().cursorRow() - 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    screen().locate(row, 1);
    screen().print(std::string(78, ' '));
  }
  screen().locate(firstRow, 1);
}

void setZones(MirrorTest& test, std::initializer_list<float> radii) {
  test.zoneCount = static_cast<float>(radii.size());
  int zone = 1;
  for (const float radius : radii) {
    test.zoneTable.hx[zone++] = radius;
  }
}

// The base set drawn for a mirror of baseDiameter, brought to the diameter.
void scaleZones(MirrorTest& test, float baseDiameter) {
  ZoneColumn& hx = test.zoneTable.hx;
  const auto scale = static_cast<float>(Extended{test.diameter} / baseDiameter);
  for (int zone = 1; zone <= indexOf(test.zoneCount); ++zone) {
    hx[zone] = static_cast<float>(Extended{hx[zone]} * scale);
  }
}

void titleAndFields() {
  screen().clear();
  drawFrame(4, 4, 635, 60);
  screen().locate(3, 12);
  screen().printLine(screenText("-* Evaluation de la Précision d'un Miroir Parabolique *-"));
  screen().locate(5, 17);
  screen().printLine(screenText("par rapport à la longueur d'onde de la lumiére"));
  screen().locate(7, 23);
  screen().printLine("couteau - version " COUTEAU_VERSION);
  screen().locate(10, 4);
  screen().printLine(screenText("Diamétre optique en mm..:"));
  screen().locate(12, 4);
  screen().printLine(screenText("Rayon de courbure en mm.:"));
  // Row 10 is blanked to column 80, row 12 to column 79.
  readPositiveField(10, 51, mirrorTest.diameter, TypedField::Diameter);
  readPositiveField(12, 50, mirrorTest.radius, TypedField::Radius);
}

bool answersYes(const std::string& answer) {
  // TRANSLATORS: yes, as a letter and as a word, to the question whether the zones are typed;
  // any other answer takes the default zones.
  return isAnswer(answer, "zones question", "o") || isAnswer(answer, "zones question", "oui");
}

void chooseZones() {
  screen().locate(14, 4);
  screen().print(fixedText("Entrer vos Hx  Oui/Non ?: "));
  mirrorTest.inputText = keyboard().readLine("");
  const std::string& answer = mirrorTest.inputText;
  const bool frenchYes = answer == "o" || answer == "O" || answer == "OUI" || answer == "oui";
  const bool yes = answersYes(answer);
  // A yes of another language is kept as the French one, which every language takes, so that
  // the test is typed again as it was meant whatever the language of the run that replays it.
  testLog().fieldAccepted(TypedField::ZonesAnswer,
                          yes && !frenchYes ? std::string("o") : keyboard().lastLine());
  if (yes) {
    zoneEntry();
  } else {
    defaultZoneSet();
  }
  for (int row = 14; row <= 24; ++row) {
    screen().locate(row, 1);
    screen().print(std::string(80, ' '));
  }
}

void computeMeanRadii() {
  meanRadius(1) = static_cast<float>(Extended{edgeRadius(1)} / 2);
  for (int zone = 2; zone <= indexOf(mirrorTest.zoneCount); ++zone) {
    const Extended inner = edgeRadius(zone - 1);
    meanRadius(zone) = static_cast<float>((edgeRadius(zone) - inner) / 2 + inner);
  }
}

void showZones() {
  const int zones = indexOf(mirrorTest.zoneCount);
  screen().locate(15, 21);
  screen().print(fixedText("-* Valeurs des Hx et Hm des"));
  screen().printNumber(mirrorTest.zoneCount);
  screen().printLine(screenText("zones *-"));
  drawFrame(152, 108, 472, 124);
  for (int zone = 1; zone <= zones; ++zone) {
    // The zones share the 80 columns evenly, each from the start of its share.
    const int column = indexOf(static_cast<float>((80.0L * zone - 80) / mirrorTest.zoneCount + 1));
    const auto index = static_cast<float>(zone);
    screen().locate(18, column);
    screen().printUsingLine("H# :###.##", {index, edgeRadius(zone)});
    screen().locate(20, column);
    screen().printUsingLine("Hm#:###.##", {index, meanRadius(zone)});
  }
}

bool validated() {
  screen().locate(24, 32);
  screen().print(fixedText("VALIDATION o/n ?"));
  for (;;) {
    mirrorTest.inputText = keyboard().pollKey();
    const std::string& key = mirrorTest.inputText;
    // TRANSLATORS: the keys of yes and no to the validation of the zones.
    if (isAnswer(key, "validation", "o")) {
      return true;
    }
    if (isAnswer(key, "validation", "n")) {
      return false;
    }
  }
}

}  // namespace

void parametersScreen() {
  do {
    testLog().mirrorStarted();
    titleAndFields();
    chooseZones();
    computeMeanRadii();
    showZones();
  } while (!validated());
}

void zoneEntry() {
  screen().locate(14, 1);
  screen().printLine(std::string(78, ' '));
  // The later stages need at least one zone.
  for (;;) {
    screen().locate(14, 1);
    mirrorTest.zoneCount =
        std::floor(keyboard().readNumber(fixedText("   Nombre de zones (1-6)   : ")));
    if (mirrorTest.zoneCount >= 1) {
      testLog().fieldAccepted(TypedField::ZoneCount, keyboard().lastLine());
      break;
    }
    blankZoneRows(14);
  }
  if (mirrorTest.zoneCount > 6) {
    mirrorTest.zoneCount = 6;
  }
  screen().printLine();
  // The reduction divides by the width of every zone, so the radii must grow from the centre.
  for (int zone = 1; zone <= indexOf(mirrorTest.zoneCount); ++zone) {
    const int row = screen().display().cursorRow();
    const float inner = zone == 1 ? 0 : edgeRadius(zone - 1);
    for (;;) {
      screen().print("   H");
      screen().printNumber(static_cast<float>(zone));
      screen().print(" = ");
      edgeRadius(zone) = keyboard().readNumber("");
      if (edgeRadius(zone) > inner) {
        testLog().fieldAccepted(TypedField::ZoneRadius, keyboard().lastLine());
        break;
      }
      blankZoneRows(row);
    }
  }
}

void defaultZoneSet(MirrorTest& test) {
  const float d = test.diameter;
  if (d <= 180) {
    setZones(test, {26.25f, 55.75f, 75});
    scaleZones(test, 150);
  }
  if (d > 180 && d < 250) {
    setZones(test, {36, 66, 83, 100});
    scaleZones(test, 200);
  }
  if (d >= 250 && d < 406) {
    setZones(test, {39, 71.5f, 92.5f, 110, 125});
    if (d > 250) {
      scaleZones(test, 250);
    }
  }
  if (d == 300) {
    setZones(test, {33.83f, 80.51f, 108.72f, 131, 150});
  }
  if (d >= 406) {
    setZones(test, {70.7f, 108.4f, 136, 159, 182, 203});
    if (d > 406) {
      scaleZones(test, 406);
    }
  }
}

void defaultZoneSet() {
  defaultZoneSet(mirrorTest);
}

}  // namespace couteau
