#pragma once

#include <string>

namespace couteau {

// The fields typed for a test, in the order the entry screens ask them.
enum class TypedField { Diameter, Radius, ZonesAnswer, ZoneCount, ZoneRadius, Reading };

// What the screens and the main cycle tell of the test being typed, so that the program can
// keep it; a run given no log keeps nothing.
class TestLog {
 public:
  virtual ~TestLog() = default;
  // The parameters screen starts: a new mirror, or the same one after a refused validation.
  virtual void mirrorStarted() = 0;
  // The readings screen starts, the mirror validated.
  virtual void readingsStarted() = 0;
  // A field is accepted; its text as typed, in code page 437.
  virtual void fieldAccepted(TypedField field, const std::string& text) = 0;
  // The readings are reduced: the record holds the results.
  virtual void reduced() = 0;
  // The client reference of the test last reduced is typed: it stands in the record.
  virtual void clientRefTyped() = 0;
};

// The log of a run that keeps nothing.
class NoTestLog : public TestLog {
 public:
  void mirrorStarted() override {}
  void readingsStarted() override {}
  void fieldAccepted(TypedField, const std::string&) override {}
  void reduced() override {}
  void clientRefTyped() override {}
};

}  // namespace couteau
