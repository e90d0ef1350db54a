/*
 * Checks the options of a simulation and turns their text into the settings of a
 * SimulationRequest. checkOptionsOfKind looks only at which options are present, and fillRequest
 * then reads the values and applies the defaults. The check has to come first, because fillRequest
 * accepts pairs such as --knife with --zone without complaint and would store both. Foucault,
 * Ronchi and star settings are filled on every call, whatever the kind, and each refusal is a
 * std::invalid_argument carrying a translated message.
 */
#include "simulate_values.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "command_options.h"
#include "language.h"
#include "measurement.h"
#include "report_text.h"

namespace couteau {

namespace {

// Both bounds are allowed values. Text that readWholeNumber gives no number for gets the same
// message as a number out of range, so the user sees the range either way.
int wholeNumberOf(const std::string& option, const std::string& text, int lowest, int highest) {
  const std::optional<int> value = readWholeNumber(text);
  if (!value || *value < lowest || *value > highest) {
    throw std::invalid_argument(
        translated("{option} {value}: a whole number from {lowest} to {highest}",
                   {{"option", option},
                    {"value", text},
                    {"lowest", std::to_string(lowest)},
                    {"highest", std::to_string(highest)}}));
  }
  return *value;
}

// The option's number, refused with its message unless more than 0 and at most highest.
double positiveOption(const char* option,
                      const std::string& text,
                      double highest,
                      const std::string& refusal) {
  // The test is written as a negated "in range" so that a NaN, for which every comparison is
  // false, is refused too. The refusal text is built by the caller even when the value is good.
  const double value = decimalOption(option, text);
  if (!(value > 0 && value <= highest)) {
    throw std::invalid_argument(refusal);
  }
  return value;
}

}  // namespace

// The table pairs each option with whether it was given and the kinds it belongs to. The first
// misplaced option in table order is the one reported, before either pair of rival options is
// looked at: --lpi with --lpmm for a star is refused as a ronchi option, not as a double grating.
void checkOptionsOfKind(const SimulateValues& values, SimulationKind kind) {
  enum class Of { Foucault, Ronchi, Star, StarAndSpot };
  const std::tuple<const char*, bool, Of> options[] = {
      {"--knife", values.knife.has_value(), Of::Foucault},
      {"--zone", values.zone.has_value(), Of::Foucault},
      {"--side", values.side.has_value(), Of::Foucault},
      {"--slit", values.slit.has_value(), Of::Foucault},
      {"--lpi", values.lpi.has_value(), Of::Ronchi},
      {"--lpmm", values.lpmm.has_value(), Of::Ronchi},
      {"--offset", values.offset.has_value(), Of::Ronchi},
      {"--defocus", values.defocus.has_value(), Of::Star},
      {"--wavelength", values.wavelength.has_value(), Of::StarAndSpot},
      {"--obstruction", values.obstruction.has_value(), Of::StarAndSpot},
      {"--json", values.json, Of::StarAndSpot},
  };
  // Star and spot share the options that go with figures, --json among them.
  const bool figures = kind == SimulationKind::Star || kind == SimulationKind::Spot;
  for (const auto& [name, given, of] : options) {
    const bool itsKind = of == Of::Foucault ? kind == SimulationKind::Foucault
                         : of == Of::Ronchi ? kind == SimulationKind::Ronchi
                         : of == Of::Star   ? kind == SimulationKind::Star
                                            : figures;
    if (given && !itsKind) {
      const std::initializer_list<MessageValue> option{{"option", name}};
      throw std::invalid_argument(
          of == Of::Foucault ? translated("{option} is an option of foucault only", option)
          : of == Of::Ronchi ? translated("{option} is an option of ronchi only", option)
          : of == Of::Star   ? translated("{option} is an option of star only", option)
                             : translated("{option} is an option of star and spot only", option));
    }
  }
  if (values.knife && values.zone) {
    throw std::invalid_argument(translated("--knife and --zone both place the knife: give one"));
  }
  if (values.lpi && values.lpmm) {
    throw std::invalid_argument(translated("--lpi and --lpmm both give the grating: give one"));
  }
  if (values.json && (values.pages.any() || values.window)) {
    throw std::invalid_argument(translated("--json gives the figures alone, without a picture"));
  }
}

void fillRequest(const SimulateValues& values,
                 const MeasuredMirror& mirror,
                 double wavelengthNm,
                 SimulationRequest& request) {
  // One size serves all three pictures, 512 pixels unless --size gives 16 to 4096.
  const int size = values.size ? wholeNumberOf("--size", *values.size, 16, 4096) : 512;
  request.alone = values.alone;
  FoucaultSetting& foucault = request.foucault;
  foucault.sizePx = size;
  if (values.knife) {
    foucault.knifeMm = decimalOption("--knife", *values.knife);
    // The limit itself is refused: with a radius of 2400 mm, 1199.9 and -1199.9 pass while 1200
    // does not.
    if (std::fabs(*foucault.knifeMm) >= mirror.radiusMm / 2) {
      // TRANSLATORS: {limit} is half the radius of curvature.
      throw std::invalid_argument(translated(
          "--knife {value}: less than {limit} mm from the centre of curvature, on either side",
          {{"value", *values.knife}, {"limit", millimetres(mirror.radiusMm / 2)}}));
    }
  }
  if (values.zone) {
    // Zones are numbered from 1, so the highest number allowed is the count of the mirror's zones;
    // a mirror with five zones takes 1 to 5.
    foucault.zone =
        wholeNumberOf("--zone", *values.zone, 1, static_cast<int>(mirror.zoneRadiiMm.size()));
  }
  if (values.side && *values.side != "left" && *values.side != "right") {
    throw std::invalid_argument(
        translated("--side {value}: left or right", {{"value", *values.side}}));
  }
  // An absent --side compares unequal to "right" and so gives the left side.
  foucault.side = values.side == "right" ? KnifeSide::Right : KnifeSide::Left;
  if (values.slit) {
    foucault.slitUm =
        positiveOption("--slit", *values.slit, 10000,
                       translated("--slit {value}: a width of more than 0 and at most 10000 µm",
                                  {{"value", *values.slit}}));
  }

  RonchiSetting& ronchi = request.ronchi;
  ronchi.sizePx = size;
  // At most 1000 line pairs per mm, each limit in the unit given.
  request.linesPerInch = values.lpmm ? 0 : 100;
  // linesPerInch is 0 when the grating was given per mm, and otherwise holds the number given or
  // 100. The limit of 25400 per inch, at 25.4 mm to the inch, is the same grating as 1000 per mm.
  if (values.lpi) {
    request.linesPerInch = positiveOption(
        "--lpi", *values.lpi, 25400,
        translated("--lpi {value}: more than 0 and at most 25400 line pairs per inch",
                   {{"value", *values.lpi}}));
  }
  ronchi.linesPerMm = values.lpmm
                          ? positiveOption("--lpmm", *values.lpmm, 1000,
                                           translated("--lpmm {value}: more than 0 and at most "
                                                      "1000 line pairs per mm",
                                                      {{"value", *values.lpmm}}))
                          : request.linesPerInch / kMmPerInch;
  // The default offset depends on the grating, so linesPerMm must be settled before this line.
  ronchi.offsetMm = values.offset ? decimalOption("--offset", *values.offset)
                                  : defaultGratingOffsetMm(mirror, ronchi.linesPerMm);

  StarSetting& star = request.star;
  star.sizePx = size;
  star.wavelengthNm = wavelengthNm;
  std::optional<double> defocus;
  if (values.defocus) {
    defocus = decimalOption("--defocus", *values.defocus);
    // Exactly 100 waves either side is accepted; the negated form also refuses a NaN.
    if (!(std::fabs(*defocus) <= 100)) {
      throw std::invalid_argument(
          translated("--defocus {value}: within 100 waves of focus", {{"value", *values.defocus}}));
    }
  }
  // An empty defocus goes to starViews as it is, which leaves the choice of views to that
  // function.
  star.defocusWaves = starViews(defocus, values.alone);
}

}  // namespace couteau
