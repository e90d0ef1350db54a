/*
 * Turns a finished analysis and its simulated intervals into what a reader sees: lines of
 * translated text, a JSON object, a CSV table and the data of a drawn page. The functions take the
 * analysis as const and append to a list of lines or a JSON value, so the order of the calls is
 * the order of the output. The text report is the summary followed by tables, and the figure takes
 * the summary's lines back apart by their position. Zones and series are indexed from 0 in the
 * zone, outlier and warning records and get 1 added where they are shown. A missing reading is NaN
 * and an absent result is an empty optional; the text leaves these out or words them differently,
 * while the JSON mostly writes null.
 */
#include "analysis_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "language.h"
#include "report_text.h"

namespace couteau {

namespace {

// A figure in nm as a fraction or a multiple of the wavelength.
std::string ofWavelength(double valueNm, double wavelengthNm) {
  // A zero figure would divide by zero below, so it is worded as an infinite fraction first.
  if (valueNm == 0) {
    return "Lambda/∞";
  }
  // Small figures read as fractions and large ones as multiples. At 560 nm, 5 nm gives a ratio of
  // 112 and "Lambda/112.0", while 1120 nm gives 0.5 and "2.0 x Lambda"; a ratio of exactly 1 takes
  // the second form.
  const double ratio = wavelengthNm / valueNm;
  return ratio > 1 ? "Lambda/" + fixed(ratio, 1) : fixed(1 / ratio, 1) + " x Lambda";
}

// The precision as the summary words it.
std::string precisionText(float lambdaRatio) {
  // The parabola search gives infinity when the largest deviation is 0. This test must come before
  // the next one, since infinity is also greater than 1 and would be formatted as a number.
  if (std::isinf(lambdaRatio)) {
    return "Lambda/∞";
  }
  if (lambdaRatio > 1) {
    return "Lambda/" + fixed(lambdaRatio, 1);
  }
  // A ratio of 0.5 means a deviation of two wavelengths and reads "2.0 x Lambda".
  if (lambdaRatio > 0) {
    return fixed(1 / double{lambdaRatio}, 1) + " x Lambda";
  }
  // Reached for a ratio of 0, which the parabola search stores for a candidate whose anchor is
  // already the last edge in its direction, and which has no inverse to show.
  return "-----";
}

// The test the report is of, as its heading names it.
std::string testTitle(const TestHeading& test) {
  // An empty file name marks a test known by its number; otherwise the file names it and the
  // number is not shown. Each form has a variant without the date, as the date may be empty.
  if (test.file.empty()) {
    const std::string number = std::to_string(test.number);
    return test.dateTime.empty()
               ? translated("Test {number}", {{"number", number}})
               : translated("Test {number} du {dateTime}",
                            {{"number", number}, {"dateTime", dateTime(test.dateTime)}});
  }
  return test.dateTime.empty()
             ? translated("Fichier {file}", {{"file", nameOf(test)}})
             : translated("Fichier {file} du {dateTime}",
                          {{"file", nameOf(test)}, {"dateTime", dateTime(test.dateTime)}});
}

}  // namespace

// Words the decision taken elsewhere and computes none of it: the reason alone picks the sentence,
// and the fields read from the verdict are those that belong to that reason. All reasons but
// Scatter return from inside the switch.
std::string verdictLine(const Verdict& verdict) {
  // Counted from 1 for the reader. A verdict without a zone gives an empty string, which is
  // harmless in the sentences that name no zone.
  const std::string zone = verdict.zone ? std::to_string(*verdict.zone + 1) : std::string();
  switch (verdict.reason) {
    case VerdictReason::OnTarget:
    case VerdictReason::ZoneOutsideBand: {
      // Both reasons mean a finished mirror, so they share this sentence; the second one embeds it
      // whole as {verdict} and adds the zone. A probability of 0.953 is shown as 95.3 %.
      const std::string line =
          // xgettext:no-c-format
          translated("Verdict : terminé, Strehl d'au moins {target} à {percent} % de probabilité",
                     {{"target", shortest(verdict.strehlTarget)},
                      {"percent", fixed(100 * verdict.probability, 1)}});
      return verdict.reason == VerdictReason::OnTarget
                 ? line
                 // TRANSLATORS: {verdict} is the line above; the zone's transverse aberration
                 // passes the diffraction radius, which the Strehl allows.
                 : translated("{verdict} ; zone {zone} hors de sa bande (travail facultatif)",
                              {{"verdict", line}, {"zone", zone}});
    }
    case VerdictReason::Undercorrected:
    case VerdictReason::Overcorrected: {
      // Both directions take the same three values, the correction and its 95 % interval, and
      // differ in one word. The sentences are kept whole rather than assembled, so that a
      // translation can order them freely.
      const std::initializer_list<MessageValue> values{
          {"percent", fixed(verdict.correctionPercent, 1)},
          {"low", fixed(verdict.correction95.low, 1)},
          {"high", fixed(verdict.correction95.high, 1)}};
      return verdict.reason == VerdictReason::Undercorrected
                 ? translated(
                       // xgettext:no-c-format
                       "Verdict : à retoucher, sous-corrigé (correction {percent} %, à 95 % "
                       "entre {low} et {high} %)",
                       values)
                 : translated(
                       // xgettext:no-c-format
                       "Verdict : à retoucher, surcorrigé (correction {percent} %, à 95 % "
                       "entre {low} et {high} %)",
                       values);
    }
    case VerdictReason::HighZone:
    case VerdictReason::LowZone: {
      // The words "haute" and "basse" carry the sign, so the height is given without it: -12.4 nm
      // in a low zone reads "basse de 12 nm".
      const std::initializer_list<MessageValue> values{
          {"zone", zone},
          {"height", fixed(std::fabs(verdict.heightNm), 0)},
          {"radius", millimetres(verdict.radiusMm)}};
      // TRANSLATORS: the zone's wavefront above or below the best focus's, at its radius.
      return verdict.reason == VerdictReason::HighZone
                 ? translated(
                       "Verdict : à retoucher, zone {zone} haute de {height} nm à "
                       "{radius} mm",
                       values)
                 : translated(
                       "Verdict : à retoucher, zone {zone} basse de {height} nm à "
                       "{radius} mm",
                       values);
    }
    // Scatter leaves the switch for the return below, which chooses between two kinds of advice.
    case VerdictReason::Scatter:
      break;
  }
  // A positive readingsMore means that reading this zone again could settle the matter, and its
  // count selects the singular or plural. Otherwise the advice is for whole series and the count
  // is seriesMore: the two numbers are alternatives, not to be added.
  return verdict.readingsMore > 0
             ? translatedCount(
                   // TRANSLATORS: {count} more readings of the zone would tell whether the
                   // mirror is finished.
                   "Verdict : à relire, zone {zone} (environ {count} lecture de plus)",
                   "Verdict : à relire, zone {zone} (environ {count} lectures de plus)",
                   verdict.readingsMore, {{"zone", zone}})
             : translatedCount(
                   // TRANSLATORS: the zone alone cannot decide: every zone read {count} more
                   // times.
                   "Verdict : à relire, zone {zone} et toutes les autres (environ {count} "
                   "série de plus)",
                   "Verdict : à relire, zone {zone} et toutes les autres (environ {count} "
                   "séries de plus)",
                   verdict.seriesMore, {{"zone", zone}});
}

// Writes the verdict for programs: the first six keys are present for any reason, and the switch
// then adds those that have a meaning for this one. A reader of the JSON must look at "reason"
// before expecting the others.
nlohmann::json verdictJson(const Verdict& verdict) {
  // The words are picked by the numeric values of the enumerators, so both arrays must stay in the
  // order of their enums: an enumerator inserted in the middle without its word here would shift
  // the words after it.
  constexpr std::array<const char*, 3> kStates{"finished", "work", "read again"};
  constexpr std::array<const char*, 7> kReasons{"on target",      "zone outside its band",
                                                "undercorrected", "overcorrected",
                                                "high zone",      "low zone",
                                                "scatter"};
  // The states and reasons are fixed English words, not translated, so that a program can compare
  // them whatever the language of the texts. The zone is null when the verdict concerns none.
  nlohmann::json json{
      {"state", kStates[static_cast<std::size_t>(verdict.state)]},
      {"zone", verdict.zone ? nlohmann::json(*verdict.zone + 1) : nlohmann::json(nullptr)},
      {"reason", kReasons[static_cast<std::size_t>(verdict.reason)]},
      {"strehlTarget", verdict.strehlTarget},
      {"probability", verdict.probability},
      {"strehl", verdict.strehl}};
  switch (verdict.reason) {
    case VerdictReason::OnTarget:
      break;
    case VerdictReason::Undercorrected:
    case VerdictReason::Overcorrected:
      json["correctionPercent"] = verdict.correctionPercent;
      // Two bare numbers in braces become a JSON array [low, high]; the library makes an object
      // only of pairs that start with a string.
      json["correctionPercentInterval95"] = {verdict.correction95.low, verdict.correction95.high};
      json["rmsNmAsRead"] = verdict.rmsNm;
      json["fittedConicRmsNmAsRead"] = verdict.rmsAgainstFittedConicNm;
      break;
    case VerdictReason::ZoneOutsideBand:
    case VerdictReason::HighZone:
    case VerdictReason::LowZone:
      json["radiusMm"] = verdict.radiusMm;
      json["heightNm"] = verdict.heightNm;
      json["transverseOverDiffractionRadius"] = verdict.transverseRatio;
      // The RMS is added where a zone's height calls for work, and left out where the zone is
      // merely outside its band on a finished mirror.
      if (verdict.reason != VerdictReason::ZoneOutsideBand) {
        json["rmsNmAsRead"] = verdict.rmsNm;
      }
      break;
    case VerdictReason::Scatter:
      json["radiusMm"] = verdict.radiusMm;
      // A count that is not positive becomes null, so a reader can tell "this would not decide it"
      // from a number of readings to take.
      json["readingsMore"] =
          verdict.readingsMore > 0 ? nlohmann::json(verdict.readingsMore) : nullptr;
      json["seriesMore"] = verdict.seriesMore > 0 ? nlohmann::json(verdict.seriesMore) : nullptr;
      break;
  }
  return json;
}

// Joins the name of what was analysed to the mirror's dimensions. One test gets its full title
// with its date; any other number of tests goes through the list of names and is headed as an
// average.
std::string analysisHeading(const Analysis& analysis, std::span<const TestHeading> tests) {
  std::string text;
  if (tests.size() == 1) {
    text = testTitle(tests.front());
  } else {
    std::vector<std::string> names;
    for (const TestHeading& test : tests) {
      names.push_back(nameOf(test));
    }
    text = translated("Moyenne des tests {tests}", {{"tests", listed(names)}});
  }
  const Measurement& test = analysis.test;
  // The number of zones selects the singular or plural sentence. The focal ratio is the focal
  // length, half the radius of curvature, over the diameter: R 2400 and D 200 give 2400 / 400,
  // shown as f/6.00.
  return translatedCount(
      // TRANSLATORS: {test} is the test's title ("Test 12 du 2026-12-01 20:30"), D the mirror's
      // diameter, R its radius of curvature.
      "{test} -- miroir D {diameter} mm, R {radius} mm, f/{focalRatio}, {count} zone",
      "{test} -- miroir D {diameter} mm, R {radius} mm, f/{focalRatio}, {count} zones",
      static_cast<std::uint64_t>(test.zoneCount()),
      {{"test", text},
       {"diameter", millimetres(test.diameterMm)},
       {"radius", millimetres(test.radiusMm)},
       {"focalRatio", fixed(test.radiusMm / (2 * test.diameterMm), 2)}});
}

namespace {

// What the test is, where it is not the shape of the screens' tests.
std::string shapeLine(const Analysis& analysis, const AnalysisOptions& options) {
  // Collects a remark for each way in which the test departs from the usual one: zones given from
  // the centre, two series, a fixed source, an outward gauge, millimetres, a target of -1 and
  // means. A test with none of these gives an empty string, and the summary then has no such line.
  const Measurement& test = analysis.test;
  std::vector<std::string> parts;
  // The three remarks on zones exclude one another. The starting radius is looked at only when the
  // zones are given neither as radii nor as slits, so a first value other than 0 is then an
  // uncovered centre.
  if (test.zoneForm == ZoneForm::Radii) {
    parts.push_back(translated("zones par leurs rayons"));
  } else if (test.zoneForm == ZoneForm::Slits) {
    parts.push_back(translated("zones en fentes"));
  } else if (test.zonesMm.front() != 0) {
    parts.push_back(translated("zones à partir de {radius} mm",
                               {{"radius", millimetres(test.zonesMm.front())}}));
  }
  // Averaged tests' readings are counted in their table.
  if (analysis.testCount == 1 && test.readingsMm.size() != 2) {
    // Two series are the usual number and go unsaid.
    parts.push_back(translatedCount("{count} série", "{count} séries", test.readingsMm.size()));
  }
  if (test.source == Source::Moving) {
    parts.push_back(translated("source mobile"));
  }
  if (test.gauge == Gauge::Inward) {
    parts.push_back(translated("jauge inversée (décroît en s'éloignant du miroir)"));
  }
  if (test.unit == LengthUnit::Inch) {
    parts.push_back(translated("en pouces, comptées ici en mm"));
  }
  // The target is compared exactly, being a value as given and not a computed one: 0 is a sphere,
  // -1 the usual parabola that needs no remark, and anything else is printed.
  if (test.targetConic == 0) {
    parts.push_back(translated("sphère visée"));
  } else if (test.targetConic != -1) {
    parts.push_back(translated("conique visée {conic}", {{"conic", shortest(test.targetConic)}}));
  }
  if (options.median) {
    parts.push_back(translated("médiane des séries"));
  }
  if (parts.empty()) {
    return {};
  }
  std::string joined;
  for (const std::string& part : parts) {
    // The comma goes before each part but the first, so none is left at the end.
    joined += (joined.empty() ? "" : ", ") + part;
  }
  // TRANSLATORS: {parts} are what the test's readings are, separated by commas.
  return translated("Lectures : {parts}", {{"parts", joined}});
}

// The figures as the report gives them: the RMS and the P-V less what the reading errors add to
// them, as their intervals are.
WavefrontFigures reportedFigures(const WavefrontFigures& figures,
                                 const WavefrontIntervals& intervals) {
  // The other figures, the Strehl among them, stay as measured. Text and JSON both go through
  // here, which keeps each printed figure consistent with the interval shown next to it.
  WavefrontFigures reported = figures;
  reported.rmsNm = intervals.debiasedRmsNm;
  reported.peakToValleyNm = intervals.debiasedPeakToValleyNm;
  return reported;
}

// Appends three lines: the peak-to-valley and the RMS in nm with their share of the wavelength,
// then the Strehl, which has no unit. It prints what it is given, so the caller decides whether
// the figures are corrected for the reading errors.
void addWavefront(std::vector<std::string>& lines,
                  const WavefrontFigures& figures,
                  double wavelengthNm) {
  const std::string peakToValley = translated("crête à crête");
  const std::string rms = translated("RMS");
  const std::string strehl = translated("Strehl");
  // The figures line up two columns after the longest name.
  const std::size_t width =
      std::max({displayWidth(peakToValley), displayWidth(rms), displayWidth(strehl)}) + 2;
  // Padding goes by displayed columns and not by bytes, because accented letters take more than
  // one byte in UTF-8. "crête à crête" is 13 columns wide, so the French figures start 15 columns
  // after the indent.
  lines.push_back("  " + padded(peakToValley, width) + fixed(figures.peakToValleyNm, 2) + " nm   " +
                  ofWavelength(figures.peakToValleyNm, wavelengthNm));
  lines.push_back("  " + padded(rms, width) + fixed(figures.rmsNm, 2) + " nm   " +
                  ofWavelength(figures.rmsNm, wavelengthNm));
  lines.push_back("  " + padded(strehl, width) + fixed(figures.strehl, 4));
}

// Falls back in two steps: no fit gives a sentence saying so, a fit without a percentage gives the
// conic constant alone, and a fit with one gives both. The optional percentage is read only after
// it has been tested.
std::string correctionLine(const Analysis& analysis) {
  const ConicFit& conic = analysis.conic;
  if (!conic.given) {
    return translated("Correction : non donnée (moins de trois lectures)");
  }
  const std::string constant = fixed(conic.conic, 3) + " ± " + fixed(conic.standardError, 3);
  if (!analysis.correctionPercent) {
    return translated("Constante de conique {constant}", {{"constant", constant}});
  }
  return translated("Correction {percent} % (constante de conique {constant})",
                    {{"percent", fixed(*analysis.correctionPercent, 1)}, {"constant", constant}});
}

// Appends the table of what was read in each zone. It needs at least one zone, since the search
// for the smallest and largest counts starts from the first.
void addZoneReadings(std::vector<std::string>& lines,
                     const Analysis& analysis,
                     const AnalysisOptions& options) {
  // Zones can have unequal numbers of readings. The heading gives one number if they agree and a
  // range if not: counts of 4, 3 and 4 read "3 à 4 par zone".
  std::size_t fewest = analysis.zones.front().readings;
  std::size_t most = fewest;
  for (const ZoneFigures& zone : analysis.zones) {
    fewest = std::min(fewest, zone.readings);
    most = std::max(most, zone.readings);
  }
  const std::string tests = std::to_string(analysis.testCount);
  const std::string count = std::to_string(most);
  const std::string from = std::to_string(fewest);
  // The number of tests is mentioned for averaged tests alone, the case in which the summary does
  // not give the number of series.
  if (analysis.testCount > 1) {
    lines.push_back(fewest == most
                        ? translated("Lectures de {tests} tests, {count} par zone :",
                                     {{"tests", tests}, {"count", count}})
                        : translated("Lectures de {tests} tests, {fewest} à {most} par zone :",
                                     {{"tests", tests}, {"fewest", from}, {"most", count}}));
  } else {
    lines.push_back(fewest == most ? translated("Lectures, {count} par zone :", {{"count", count}})
                                   : translated("Lectures, {fewest} à {most} par zone :",
                                                {{"fewest", from}, {"most", count}}));
  }
  const std::vector<TableColumn> columns{
      // TRANSLATORS: the headings of the readings' table; each column takes its heading's width.
      {translated("Zone")},
      {translated("Hm (mm)"), 2},
      {options.median ? translated("médiane (mm)") : translated("moyenne (mm)"), 2},
      {translated("écart type"), 2},
      {translated("erreur de la moyenne"), 2}};
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; const ZoneFigures& zone : analysis.zones) {
    // One reading has no spread, so its last two cells are dashes and not the NaN of an undefined
    // deviation. Its mean is shown even when medians were asked for, the reading itself being
    // both.
    const bool spread = zone.readings > 1;
    // The braces evaluate their elements from left to right and i is used once per row, so the
    // zone number advances exactly once for each zone.
    rows.push_back({std::to_string(i++), fixedAsPrintf(zone.radiusMm, 2),
                    fixedAsPrintf(options.median && spread ? zone.medianMm : zone.meanMm, 4),
                    spread ? fixedAsPrintf(zone.standardDeviationMm, 4) : "-",
                    spread ? fixedAsPrintf(zone.standardErrorMm, 4) : "-"});
  }
  // The finished lines are moved out of a temporary list that lives until the loop ends, which is
  // why the loop variable is a non-const reference.
  for (std::string& line : tableLines("  ", columns, rows)) {
    lines.push_back(std::move(line));
  }
}

// "1.34 nm, à 95 % entre 1.20 et 1.52 nm, à 68 % entre 1.27 et 1.43 nm".
std::string withIntervals(double value,
                          const FigureIntervals& intervals,
                          int decimals,
                          const std::string& unit) {
  // The unit brings its own leading space, so the Strehl, which passes an empty one, leaves no gap
  // before the comma. The figure and the four bounds share the same number of decimals, which lets
  // them be compared by eye.
  return translated(
      // xgettext:no-c-format
      // TRANSLATORS: a figure and its intervals; {unit} is " nm", " %" or nothing.
      "{value}{unit}, à 95 % entre {low95} et {high95}{unit}, à 68 % entre {low68} et "
      "{high68}{unit}",
      {{"value", fixed(value, decimals)},
       {"unit", unit},
       {"low95", fixed(intervals.within95.low, decimals)},
       {"high95", fixed(intervals.within95.high, decimals)},
       {"low68", fixed(intervals.within68.low, decimals)},
       {"high68", fixed(intervals.within68.high, decimals)}});
}

// Serves the whole disc and the annulus alike, with a prefix on each line for the latter. The
// figures passed in should be those from reportedFigures, since the intervals are centred on
// corrected values and not on the ones as read.
void addWavefrontIntervals(std::vector<std::string>& lines,
                           bool annulus,
                           const WavefrontFigures& figures,
                           const WavefrontIntervals& intervals) {
  // The prefix is a translated sentence with the line inside it and not a string glued in front,
  // so a language may place it elsewhere.
  const auto where = [&](const std::string& figure) {
    // TRANSLATORS: a figure of the annulus only, {figure} its line.
    return "  " + (annulus ? translated("couronne, {figure}", {{"figure", figure}}) : figure);
  };
  lines.push_back(
      where(translated("RMS") + " " + withIntervals(figures.rmsNm, intervals.rmsNm, 2, " nm")));
  lines.push_back(where(translated("crête à crête") + " " +
                        withIntervals(figures.peakToValleyNm, intervals.peakToValleyNm, 2, " nm")));
  lines.push_back(
      where(translated("Strehl") + " " + withIntervals(figures.strehl, intervals.strehl, 4, "")));
  lines.push_back(
      where(translated("Strehl d'au moins 0.8 : probabilité {percent} %",
                       {{"percent", fixed(100 * intervals.strehlAtLeast08Probability, 1)}})));
}

void addIntervals(std::vector<std::string>& lines,
                  const Analysis& analysis,
                  const BootstrapIntervals& intervals) {
  // Without scatter the simulated tests would all be the same, and intervals of zero width would
  // look like great precision. One sentence says so and the list is skipped.
  if (!intervals.scatter) {
    lines.push_back(
        translated("Intervalles : de largeur nulle, aucune zone ne varie d'une série à l'autre"));
    return;
  }
  // The singular or plural follows the degrees of freedom, not the number of simulated tests,
  // which is passed as plain text.
  lines.push_back(translatedCount(
      // TRANSLATORS: {count} are the degrees of freedom of the readings' scatter about their
      // zones' means, pooled over every zone, from which the tests are simulated.
      "Intervalles, de {resamples} tests simulés d'après la dispersion commune des zones "
      "({count} degré de liberté) :",
      "Intervalles, de {resamples} tests simulés d'après la dispersion commune des zones "
      "({count} degrés de liberté) :",
      intervals.degreesOfFreedom, {{"resamples", std::to_string(intervals.resamples)}}));
  addWavefrontIntervals(lines, false, reportedFigures(analysis.disc, intervals.disc),
                        intervals.disc);
  // The annulus needs both its figures and its intervals; if either is absent, its lines are left
  // out.
  if (analysis.annulus && intervals.annulus) {
    addWavefrontIntervals(lines, true, reportedFigures(*analysis.annulus, *intervals.annulus),
                          *intervals.annulus);
  }
  // The fitted constant and the percentage are tested separately, because a test can have the
  // first without the second, as in the correction line.
  if (intervals.conic) {
    lines.push_back("  " + translated("constante de conique") + " " +
                    withIntervals(analysis.conic.conic, *intervals.conic, 3, ""));
  }
  if (analysis.correctionPercent && intervals.correctionPercent) {
    lines.push_back(
        "  " + translated("correction") + " " +
        withIntervals(*analysis.correctionPercent, *intervals.correctionPercent, 1, " %"));
  }
}

// Zone and series as the report counts them, from 1.
std::string zoneSeries(int zone, int series) {
  return translated("zone {zone}, série {series}",
                    {{"zone", std::to_string(zone + 1)}, {"series", std::to_string(series + 1)}});
}

// Of a zone read twice, both readings flagged: no conic told which of the two is wrong.
bool bothOfPair(const Analysis& analysis, const Outlier& outlier) {
  // The count is 2 when both readings are listed as outliers. The caller asks this only after
  // setting aside the Spread rule, whose zones may also have two flagged readings but for another
  // reason.
  return std::count_if(analysis.outliers.begin(), analysis.outliers.end(),
                       [&](const Outlier& o) { return o.zone == outlier.zone; }) == 2;
}

// Appends a heading that says what became of the suspect readings, then one line for each. Without
// outliers it adds nothing, not even the heading.
void addOutliers(std::vector<std::string>& lines,
                 const Analysis& analysis,
                 const AnalysisOptions& options) {
  if (analysis.outliers.empty()) {
    return;
  }
  // One dropped reading is enough for the heading to announce that readings were left out; those
  // kept in spite of the option are marked on their own lines further down.
  const bool dropped = std::any_of(analysis.outliers.begin(), analysis.outliers.end(),
                                   [](const Outlier& outlier) { return outlier.dropped; });
  // The order of the tests matters: a dropped reading outweighs the median, since with both
  // options the figures are without that reading altogether.
  lines.push_back(
      dropped ? translated("Lectures suspectes, écartées des figures (--drop-outliers) :")
      : options.median
          ? translated("Lectures suspectes, les figures prenant la médiane de chaque zone :")
          : translated("Lectures suspectes, gardées dans les figures (--median ou "
                       "--drop-outliers les écartent) :"));
  for (const Outlier& outlier : analysis.outliers) {
    const std::initializer_list<MessageValue> values{
        {"zoneSeries", zoneSeries(outlier.zone, outlier.series)},
        {"reading", fixed(outlier.readingMm, 3)},
        {"deviation", fixed(outlier.deviationMm, 3)},
        {"limit", fixed(outlier.limitMm, 3)}};
    // Three sentences for three situations: far from the median of its zone, one of a pair that
    // nothing tells apart, or the worse of a pair. For zone 3 read twice, both readings flagged
    // give the second sentence twice, and a single one flagged gives the third.
    std::string line =
        outlier.rule == OutlierRule::Spread
            ? translated(
                  // TRANSLATORS: {zoneSeries} is "zone 2, série 1", {deviation} how far the reading
                  // is.
                  "{zoneSeries} : {reading} mm, à {deviation} mm de la médiane de la zone "
                  "(limite {limit} mm)",
                  values)
        : bothOfPair(analysis, outlier)
            ? translated(
                  // TRANSLATORS: of a zone read twice whose two readings disagree, and which no
                  // conic through the other zones tells apart.
                  "{zoneSeries} : {reading} mm, à {deviation} mm de l'autre lecture de la zone "
                  "(limite {limit} mm) ; laquelle des deux est fausse, la zone seule ne le dit "
                  "pas",
                  values)
            : translated(
                  // TRANSLATORS: of a zone read twice whose two readings disagree: this one is
                  // the further of the two from the conic through the other zones.
                  "{zoneSeries} : {reading} mm, à {deviation} mm de l'autre lecture de la zone "
                  "(limite {limit} mm), la plus loin des deux de la conique des autres zones",
                  values);
    // Applies when dropping was asked for but this reading was kept. The finished line is wrapped
    // in another sentence, so all three wordings above can receive the remark.
    if (options.dropOutliers && !outlier.dropped) {
      // TRANSLATORS: {outlier} is the line above, of a reading kept though suspect.
      line = translated("{outlier}, gardée : la zone n'a qu'elles", {{"outlier", line}});
    }
    lines.push_back("  " + line);
  }
}

// What the whole test suggests was mistaken, and how to mend it.
std::string testWarningLine(const Analysis& analysis, const TestWarning& warning) {
  // Gives the warning's value and reference the meaning that belongs to its kind: two radii in mm
  // for BeyondEdge, a focal ratio and a spread for Units, a fitted conic constant for the rest. A
  // new kind must settle what its two numbers are before it is worded here.
  const Measurement& test = analysis.test;
  // Formatted before the kind is known, and used by the kinds whose value is a conic constant.
  const std::string conic = fixed(warning.value, 3);
  switch (warning.kind) {
    case TestWarningKind::BeyondEdge:
      return translated(
          "Attention : la dernière zone va jusqu'à {outer} mm, au-delà du bord du miroir "
          "({edge} mm) : les figures la prennent telle que tapée",
          {{"outer", millimetres(warning.value)}, {"edge", millimetres(warning.reference)}});
    case TestWarningKind::Units: {
      const std::initializer_list<MessageValue> values{
          {"diameter", millimetres(test.diameterMm)},
          {"focalRatio", fixed(warning.value, 2)},
          {"spread", std::isnan(warning.reference) ? "" : significant(warning.reference, 3)}};
      return std::isnan(warning.reference)
                 ? translated(
                       "Attention : un miroir de {diameter} mm à f/{focalRatio} : des "
                       "pouces oubliés (units = \"in\"), ou un rayon en mm dans un "
                       "fichier en pouces ?",
                       values)
                 : translated(
                       // TRANSLATORS: {spread} is how many times the readings spread what the
                       // target predicts for this mirror.
                       "Attention : un miroir de {diameter} mm à f/{focalRatio}, des lectures "
                       "étalées {spread} fois ce que la cible prévoit : des pouces oubliés "
                       "(units = \"in\"), ou un rayon en mm dans un fichier en pouces ?",
                       values);
    }
    case TestWarningKind::Source:
      // For the same mirror, a moving source gives half the readings of a fixed one. A parabola
      // (-1) read with a moving source but counted as fixed therefore fits near -0.5, and the
      // reverse mistake near -2. The sentence suggests the setting that the test does not have.
      return test.source == Source::Fixed
                 ? translated(
                       "Attention : conique ajustée {conic}, près de -0.5 : ce que lit "
                       "une source mobile comptée fixe (source = \"moving\" ?)",
                       {{"conic", conic}})
                 : translated(
                       "Attention : conique ajustée {conic}, près de -2 : ce que lit "
                       "une source fixe comptée mobile (source = \"fixed\" ?)",
                       {{"conic", conic}});
    // These two kinds share their values and are worded after the switch.
    case TestWarningKind::Gauge:
    case TestWarningKind::Oblate:
      break;
  }
  // Names the opposite of the gauge now set, as this is the change that the reader is invited to
  // try.
  const std::initializer_list<MessageValue> values{
      {"conic", conic},
      {"gauge", gaugeName(test.gauge == Gauge::Inward ? Gauge::Outward : Gauge::Inward)}};
  return warning.kind == TestWarningKind::Gauge
             ? translated(
                   "Attention : les lectures décroissent vers le bord, à l'opposé de la "
                   "cible (conique ajustée {conic}) : une jauge inversée (gauge = "
                   "\"{gauge}\" ?)",
                   values)
             : translated(
                   "Attention : les lectures décroissent vers le bord, où la cible les "
                   "veut croissantes (conique ajustée {conic}) : un miroir oblat (K > 0), "
                   "ou une jauge inversée (gauge = \"{gauge}\" ?)",
                   values);
}

// Appends the warnings in three groups: readings of 0 in the order found, then one line for each
// series whose readings fail to grow, then those about the test as a whole.
void addWarnings(std::vector<std::string>& lines, const Analysis& analysis) {
  // The readings that do not grow are told series by series.
  std::map<int, std::string> notGrowing;
  for (const ReadingWarning& warning : analysis.warnings) {
    if (warning.kind == WarningKind::Zero) {
      lines.push_back(
          // TRANSLATORS: "o" is the answer of the screens' validation (yes).
          translated("Attention : {zoneSeries} lue 0, souvent un Entrée tapé après « o » à la "
                     "validation",
                     {{"zoneSeries", zoneSeries(warning.zone, warning.series)}}));
    } else {
      // The first warning of a series creates its empty text, and later ones are added after a
      // comma. Warnings for zones 2 and 3, then 4 and 5 of one series make a single line of the
      // form "2 à 3 (...), 4 à 5 (...)".
      std::string& zones = notGrowing[warning.series];
      zones += (zones.empty() ? "" : ", ") +
               // TRANSLATORS: two zones one after the other and their readings, in a list.
               translated("{previous} à {zone} ({previousReading} puis {reading} mm)",
                          {{"previous", std::to_string(warning.previousZone + 1)},
                           {"zone", std::to_string(warning.zone + 1)},
                           {"previousReading", fixed(warning.previousMm, 3)},
                           {"reading", fixed(warning.readingMm, 3)}});
    }
  }
  // The map is ordered by its key, so the lines come out by ascending series whatever the order of
  // the warnings.
  for (const auto& [series, zones] : notGrowing) {
    lines.push_back(
        translated("Attention : série {series}, les lectures ne croissent pas de la "
                   "zone {zones}, où la cible les veut croissantes",
                   {{"series", std::to_string(series + 1)}, {"zones", zones}}));
  }
  for (const TestWarning& warning : analysis.testWarnings) {
    lines.push_back(testWarningLine(analysis, warning));
  }
}

// Appends the table that compares each zone's reading at best focus with what the target predicts,
// and ends each row with whether it is within tolerance.
void addZoneTable(std::vector<std::string>& lines, const Analysis& analysis) {
  lines.push_back(
      // TRANSLATORS: p is the radius of the diffraction disc, Lb the transverse aberration.
      translated("Zones à la meilleure mise au point, contre la cible et sa tolérance "
                 "(|Lb| <= p = {p} µm) :",
                 {{"p", fixed(analysis.diffractionRadiusUm, 3)}}));
  // TRANSLATORS: the headings of the zones' table; each column takes its heading's width.
  const std::vector<TableColumn> columns{{translated("Zone")},
                                         {translated("Hm (mm)"), 2},
                                         {translated("lue (mm)"), 2},
                                         {translated("attendue (mm)"), 2},
                                         {translated("tolérance (mm)"), 2},
                                         {translated("Lb (µm)"), 2},
                                         {translated("Lb f/p"), 2},
                                         {translated("hauteur (nm)"), 2}};
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; const ZoneFigures& zone : analysis.zones) {
    // The seventh cell is the aberration in units of the diffraction radius: 2.5 µm against a
    // radius of 4.1 µm gives 0.610. It has no unit, which makes it comparable between mirrors.
    rows.push_back({std::to_string(i++), fixedAsPrintf(zone.radiusMm, 2),
                    fixedAsPrintf(zone.readingMm, 4), fixedAsPrintf(zone.expectedMm, 4),
                    "± " + fixedAsPrintf(zone.toleranceMm, 4), fixedAsPrintf(zone.transverseUm, 3),
                    fixedAsPrintf(zone.transverseUm / analysis.diffractionRadiusUm, 3),
                    fixedAsPrintf(zone.heightNm, 3)});
  }
  std::vector<std::string> table = tableLines("  ", columns, rows);
  for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
    table[z + 1] +=
        // TRANSLATORS: whether the zone's reading is inside its tolerance band or outside it.
        "   " + (analysis.zones[z].withinTolerance ? translated("dans") : translated("hors"));
  }
  lines.insert(lines.end(), table.begin(), table.end());
}

// A figure that is not a number (a single reading's deviation) as null.
nlohmann::json numberJson(double value) {
  // Infinity becomes null as well, because JSON has a notation for neither.
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

nlohmann::json intervalJson(const Interval& interval) {
  return nlohmann::json::array({numberJson(interval.low), numberJson(interval.high)});
}

// `name`Interval68 and `name`Interval95 beside the figure.
void addIntervalsJson(nlohmann::json& json,
                      const std::string& name,
                      const std::optional<FigureIntervals>& intervals) {
  // Both keys are written even without intervals, with null as their value, so the set of keys
  // does not depend on the data.
  json[name + "Interval68"] = intervals ? intervalJson(intervals->within68) : nullptr;
  json[name + "Interval95"] = intervals ? intervalJson(intervals->within95) : nullptr;
}

nlohmann::json wavefrontJson(const WavefrontFigures& measured,
                             const WavefrontIntervals& intervals,
                             double wavelengthNm) {
  // Plain names such as rmsNm hold the figures corrected for the reading errors, as in the text
  // report, and the ratios to the wavelength are worked out from these. The uncorrected values are
  // kept under the names ending in AsRead.
  const WavefrontFigures figures = reportedFigures(measured, intervals);
  nlohmann::json json{{"innerRadiusMm", figures.innerRadiusMm},
                      {"outerRadiusMm", figures.outerRadiusMm},
                      {"pistonNm", figures.pistonNm},
                      {"focusShiftMm", figures.focusShift},
                      {"peakToValleyNm", figures.peakToValleyNm},
                      {"peakToValleyLambdaRatio", wavelengthNm / figures.peakToValleyNm},
                      {"rmsNm", figures.rmsNm},
                      {"rmsLambdaRatio", wavelengthNm / figures.rmsNm},
                      {"peakToValleyNmAsRead", measured.peakToValleyNm},
                      {"rmsNmAsRead", measured.rmsNm},
                      {"strehl", figures.strehl},
                      {"strehlMarechal", figures.strehlMarechal},
                      {"strehlAtLeast08Probability", intervals.strehlAtLeast08Probability}};
  addIntervalsJson(json, "peakToValleyNm", intervals.peakToValleyNm);
  addIntervalsJson(json, "rmsNm", intervals.rmsNm);
  addIntervalsJson(json, "strehl", intervals.strehl);
  return json;
}

nlohmann::json precisionJson(const Precision& precision) {
  return {{"bestParabola", precision.bestParabola},
          {"lambdaRatio", shortestDecimal(precision.lambdaRatio)},
          {"largestDeviationNm", shortestDecimal(precision.largestDeviationNm)}};
}

// Gives each kind its own keys, named after what value and reference stand for in that kind, so
// "kind" has to be read first. Its cases follow those of testWarningLine, and the two should
// change together.
nlohmann::json testWarningJson(const Analysis& analysis, const TestWarning& warning) {
  switch (warning.kind) {
    case TestWarningKind::BeyondEdge:
      return {{"kind", "beyondEdge"}, {"outerMm", warning.value}, {"edgeMm", warning.reference}};
    case TestWarningKind::Units:
      return {{"kind", "units"},
              {"diameterMm", analysis.test.diameterMm},
              {"focalRatio", warning.value},
              {"spreadRatio", numberJson(warning.reference)}};
    // The source written is the one the test declares, not the one that the text suggests instead.
    case TestWarningKind::Source:
      return {{"kind", "source"},
              {"conicConstant", warning.value},
              {"source", sourceName(analysis.test.source)}};
    case TestWarningKind::Gauge:
    case TestWarningKind::Oblate:
      break;
  }
  return {{"kind", warning.kind == TestWarningKind::Gauge ? "gauge" : "oblate"},
          {"conicConstant", warning.value}};
}

// A missing reading becomes null and is not skipped, so the position in the array still gives the
// zone.
nlohmann::json readingsJson(const std::vector<double>& series) {
  nlohmann::json values = nlohmann::json::array();
  for (const double value : series) {
    values.push_back(numberJson(value));
  }
  return values;
}

}  // namespace

// Builds the summary in a fixed order. The verdict must stay first and the heading second, because
// analysisFigure takes its title and its text from these positions; what follows may vary in
// number.
std::vector<std::string> analysisSummary(const Analysis& analysis,
                                         const BootstrapIntervals& intervals,
                                         std::span<const TestHeading> tests,
                                         const AnalysisOptions& options) {
  std::vector<std::string> lines{verdictLine(verdictOf(analysis, options, intervals)),
                                 analysisHeading(analysis, tests)};
  if (const std::string shape = shapeLine(analysis, options); !shape.empty()) {
    lines.push_back(shape);
  }
  addWarnings(lines, analysis);
  addOutliers(lines, analysis, options);
  // The bulletin is optional, and the line is left out without it. Its precision refers to its own
  // reference wavelength, whatever the options say.
  if (analysis.bulletin) {
    const Precision& bulletin = analysis.bulletin->precision;
    lines.push_back(
        // TRANSLATORS: the bulletin's figures: P and the best of its four parabolas, its precision
        // ("Lambda/110.6") and its largest deviation.
        translated("Quatre paraboles (bulletin) : P{parabola}, {precision}, écart "
                   "{deviation} nm",
                   {{"parabola", std::to_string(bulletin.bestParabola)},
                    {"precision", precisionText(bulletin.lambdaRatio)},
                    {"deviation", fixed(bulletin.largestDeviationNm, 2)}}));
  }
  // 560 is the constant from which the parabola search derives its ratio, and a double holds it
  // exactly, so the direct comparison is sound. The note appears when the wavefront figures below
  // use another wavelength and cannot be set against the bulletin's.
  if (options.wavelengthNm != 560) {
    lines.push_back(translated("Lambda = {wavelength} nm (le bulletin compte en 560 nm)",
                               {{"wavelength", millimetres(options.wavelengthNm)}}));
  }
  lines.push_back(analysis.annulus
                      ? translated("Front d'onde à la meilleure mise au point, disque entier :")
                      : translated("Front d'onde à la meilleure mise au point :"));
  // The disc's figures come before those of the annulus, and the heading above says "disque
  // entier" only when an annulus follows from which it must be told apart.
  addWavefront(lines, reportedFigures(analysis.disc, intervals.disc), options.wavelengthNm);
  if (analysis.annulus) {
    lines.push_back(
        translated("Sur la couronne de {inner} à {outer} mm (obstruction de {obstruction} mm) :",
                   {{"inner", millimetres(analysis.annulus->innerRadiusMm)},
                    {"outer", millimetres(analysis.annulus->outerRadiusMm)},
                    {"obstruction", millimetres(analysis.obstructionMm)}}));
    // If the annulus has no intervals there is no correction to apply, and its figures are printed
    // as read.
    addWavefront(lines,
                 intervals.annulus ? reportedFigures(*analysis.annulus, *intervals.annulus)
                                   : *analysis.annulus,
                 options.wavelengthNm);
  }
  lines.push_back(correctionLine(analysis));
  addIntervals(lines, analysis, intervals);
  // The test on the bulletin must come first, as the series are an optional inside an optional.
  if (analysis.bulletin && analysis.bulletin->series) {
    const SeriesAlone& series = *analysis.bulletin->series;
    lines.push_back(translated("Séries seules : série 1 {first}, série 2 {second}",
                               {{"first", precisionText(series.series[0].lambdaRatio)},
                                {"second", precisionText(series.series[1].lambdaRatio)}}));
    // The zone here is printed as it stands, without the 1 that is added to the zone indices of
    // outliers and warnings.
    lines.push_back("  " + translated("plus grand écart entre séries {difference} mm (zone {zone})",
                                      {{"difference", fixed(series.largestDifferenceMm, 2)},
                                       {"zone", std::to_string(series.largestDifferenceZone)}}));
  }
  return lines;
}

std::vector<std::string> analysisReport(const Analysis& analysis,
                                        const BootstrapIntervals& intervals,
                                        std::span<const TestHeading> tests,
                                        const AnalysisOptions& options) {
  std::vector<std::string> lines = analysisSummary(analysis, intervals, tests, options);
  // When the two series have been reduced on their own, the summary already ends with their
  // comparison, so the table of readings is left out. The drawn page follows the same condition
  // for its bars of spread.
  if (!(analysis.bulletin && analysis.bulletin->series)) {
    addZoneReadings(lines, analysis, options);
  }
  addZoneTable(lines, analysis);
  return lines;
}

nlohmann::json analysisJson(const Analysis& analysis,
                            const BootstrapIntervals& intervals,
                            std::span<const TestHeading> tests,
                            std::span<const Measurement> inputs,
                            const AnalysisOptions& options) {
  // This is the test that was analysed, which may be an average; the tests it came from are in
  // inputs, matched to their headings by position. There must be at least as many inputs as
  // headings.
  const Measurement& test = analysis.test;
  const int n = test.zoneCount();
  nlohmann::json json;
  // The assignment returns the element just stored, so the reference is to the array inside the
  // object and what is pushed to it needs no copying back. The arrays of zones, outliers and
  // warnings below are filled in the same way.
  nlohmann::json& tested = json["tests"] = nlohmann::json::array();
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const Measurement& input = inputs[t];
    const auto textOrNull = [](const std::string& text) {
      return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
    };
    // Number and file exclude each other: a test from a file has a null number, any other a null
    // file. The readings are those of the input and not of the analysed test, so they are listed
    // test by test.
    nlohmann::json entry{
        {"number", tests[t].file.empty() ? nlohmann::json(tests[t].number) : nullptr},
        {"file", textOrNull(tests[t].file)},
        {"dateTime", textOrNull(tests[t].dateTime)},
        {"readingsMm", nlohmann::json::array()}};
    for (const std::vector<double>& series : input.readingsMm) {
      entry["readingsMm"].push_back(readingsJson(series));
    }
    // A journal's test keeps its two series under their own names too.
    if (tests[t].file.empty() && input.readingsMm.size() == 2) {
      entry["readings1Mm"] = readingsJson(input.readingsMm[0]);
      entry["readings2Mm"] = readingsJson(input.readingsMm[1]);
    }
    tested.push_back(std::move(entry));
  }
  // Outer edges and mean radii are asked of the test zone by zone. They are thus given in the same
  // form however the zones were described, while zonesMm keeps the values as entered.
  std::vector<double> outerEdges;
  std::vector<double> radii;
  for (int i = 0; i < n; ++i) {
    outerEdges.push_back(test.zoneOuterMm(i));
    radii.push_back(test.zoneRadiusMm(i));
  }
  json["mirror"] = {{"diameterMm", test.diameterMm},
                    {"radiusMm", test.radiusMm},
                    {"focalRatio", test.radiusMm / (2 * test.diameterMm)},
                    {"zoneCount", n},
                    {"zoneForm", zoneFormName(test.zoneForm)},
                    {"zonesMm", test.zonesMm},
                    {"zoneEdgesMm", outerEdges},
                    {"meanRadiiMm", radii},
                    {"units", unitName(test.unit)},
                    {"source", sourceName(test.source)},
                    {"gauge", gaugeName(test.gauge)},
                    {"targetConic", test.targetConic},
                    {"diffractionRadiusUm", analysis.diffractionRadiusUm}};
  // The obstruction and the source are taken from the analysis and its test, and so show what was
  // used in the calculation; the rest are the options as passed.
  json["options"] = {{"wavelengthNm", options.wavelengthNm},
                     {"obstructionMm", analysis.obstructionMm},
                     {"source", sourceName(test.source)},
                     {"median", options.median},
                     {"dropOutliers", options.dropOutliers}};
  std::array<char, 24> seed{};
  // The seed is written as 16 hexadecimal digits in a string, because many JSON readers hold
  // numbers as doubles and would round an integer above 2^53. A seed of 255 becomes
  // "00000000000000ff". The digits and their final zero take 17 of the 24 characters.
  std::snprintf(seed.data(), seed.size(), "%016llx",
                static_cast<unsigned long long>(intervals.seed));
  json["bootstrap"] = {
      {"resamples", intervals.resamples}, {"seed", seed.data()}, {"scatter", intervals.scatter}};
  // Decided from the same three arguments as in the summary, so that the text and the JSON agree.
  json["verdict"] = verdictJson(verdictOf(analysis, options, intervals));
  json["bulletin"] =
      analysis.bulletin ? precisionJson(analysis.bulletin->precision) : nlohmann::json(nullptr);
  json["wavefront"] = wavefrontJson(analysis.disc, intervals.disc, options.wavelengthNm);
  // Both optionals are needed, since the function reads the intervals for its corrected figures.
  json["annulus"] = analysis.annulus && intervals.annulus
                        ? wavefrontJson(*analysis.annulus, *intervals.annulus, options.wavelengthNm)
                        : nlohmann::json(nullptr);
  const ConicFit& conic = analysis.conic;
  // Without a fit the figures are null, the keys stay.
  const auto given = [&](double value) {
    return conic.given ? nlohmann::json(value) : nlohmann::json(nullptr);
  };
  json["correction"] = {
      {"given", conic.given},
      {"readings", conic.readings},
      {"percent", analysis.correctionPercent ? nlohmann::json(*analysis.correctionPercent)
                                             : nlohmann::json(nullptr)},
      {"conicConstant", given(conic.conic)},
      {"standardError", given(conic.standardError)},
      {"targetConic", test.targetConic}};
  // Added once the object exists, because the function inserts into it. The keys become
  // percentInterval68, percentInterval95 and the same pair for conicConstant.
  addIntervalsJson(json["correction"], "percent", intervals.correctionPercent);
  addIntervalsJson(json["correction"], "conicConstant", intervals.conic);
  // Set to null first and replaced if there are series, so the key is present either way.
  json["seriesAlone"] = nullptr;
  if (analysis.bulletin && analysis.bulletin->series) {
    const SeriesAlone& series = *analysis.bulletin->series;
    json["seriesAlone"] = {{"series1", precisionJson(series.series[0])},
                           {"series2", precisionJson(series.series[1])},
                           {"largestDifferenceMm", series.largestDifferenceMm},
                           {"largestDifferenceZone", series.largestDifferenceZone}};
  }
  nlohmann::json& zones = json["zones"] = nlohmann::json::array();
  for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
    const ZoneFigures& zone = analysis.zones[z];
    // The deviation and the error go through numberJson, as they are not numbers for a zone read
    // once. The mean and the median are both written, whichever of them the options select for the
    // figures.
    nlohmann::json entry{{"radiusMm", zone.radiusMm},
                         {"readings", zone.readings},
                         {"meanMm", zone.meanMm},
                         {"medianMm", zone.medianMm},
                         {"standardDeviationMm", numberJson(zone.standardDeviationMm)},
                         {"standardErrorMm", numberJson(zone.standardErrorMm)},
                         {"readingMm", zone.readingMm},
                         {"expectedMm", zone.expectedMm},
                         {"toleranceMm", zone.toleranceMm},
                         {"withinTolerance", zone.withinTolerance},
                         {"transverseAberrationUm", zone.transverseUm},
                         {"heightNm", zone.heightNm}};
    // The intervals of the zones are parallel to the zones of the analysis and must have an entry
    // for each of them, with or without scatter.
    addIntervalsJson(entry, "transverseAberrationUm", intervals.zoneTransverseUm[z]);
    addIntervalsJson(entry, "heightNm", intervals.zoneHeightNm[z]);
    zones.push_back(std::move(entry));
  }
  nlohmann::json& outliers = json["outliers"] = nlohmann::json::array();
  for (const Outlier& outlier : analysis.outliers) {
    outliers.push_back({{"zone", outlier.zone + 1},
                        {"series", outlier.series + 1},
                        {"readingMm", outlier.readingMm},
                        {"rule", outlier.rule == OutlierRule::Spread ? "spread" : "pair"},
                        {"deviationMm", outlier.deviationMm},
                        {"limitMm", outlier.limitMm},
                        {"dropped", outlier.dropped}});
  }
  nlohmann::json& warnings = json["warnings"] = nlohmann::json::array();
  for (const ReadingWarning& warning : analysis.warnings) {
    nlohmann::json entry{{"kind", warning.kind == WarningKind::Zero ? "zero" : "notGrowing"},
                         {"zone", warning.zone + 1},
                         {"series", warning.series + 1},
                         {"readingMm", warning.readingMm}};
    // A reading of 0 is suspect by itself, whereas one that does not grow has a meaning only
    // beside the one before it, so the two extra keys go with that kind alone.
    if (warning.kind == WarningKind::NotGrowing) {
      entry["previousZone"] = warning.previousZone + 1;
      entry["previousReadingMm"] = warning.previousMm;
    }
    warnings.push_back(std::move(entry));
  }
  // Warnings about the whole test share the array with those about single readings. They have no
  // zone or series, so a reader must go by "kind".
  for (const TestWarning& warning : analysis.testWarnings) {
    warnings.push_back(testWarningJson(analysis, warning));
  }
  return json;
}

// One line per zone under one line of headings. Two series without the median give radius_mm,
// reading_1_mm, reading_2_mm, mean_mm, transverse_aberration_um and height_nm. A change to the
// headings needs the same change in the cells below.
std::string analysisCsv(const Analysis& analysis, const AnalysisOptions& options) {
  const std::vector<std::vector<double>>& series = analysis.test.readingsMm;
  std::string csv = "radius_mm";
  for (std::size_t s = 1; s <= series.size(); ++s) {
    csv += ",reading_" + std::to_string(s) + "_mm";
  }
  csv += options.median ? ",median_mm" : ",mean_mm";
  csv += ",transverse_aberration_um,height_nm\n";
  for (std::size_t z = 0; z < analysis.zones.size(); ++z) {
    const ZoneFigures& zone = analysis.zones[z];
    csv += shortest(zone.radiusMm);
    // Each cell appended alone: a literal before a temporary string is what GCC's -O3 takes
    // for overlapping copies.
    for (const std::vector<double>& readings : series) {
      csv += ',';
      // A missing reading leaves its cell empty but keeps its comma, so the columns after it do
      // not shift.
      csv += std::isnan(readings[z]) ? std::string() : shortest(readings[z]);
    }
    // The choice between median and mean must match the heading chosen above. A zone has its own
    // median even if read once, so no case is made for it here.
    for (const double figure :
         {options.median ? zone.medianMm : zone.meanMm, zone.transverseUm, zone.heightNm}) {
      csv += ',';
      csv += shortest(figure);
    }
    csv += '\n';
  }
  return csv;
}

std::size_t droppedOutliers(const Analysis& analysis) {
  return static_cast<std::size_t>(
      std::count_if(analysis.outliers.begin(), analysis.outliers.end(),
                    [](const Outlier& outlier) { return outlier.dropped; }));
}

// Four outcomes: nothing suspect gives an empty mark, and otherwise the wording depends on whether
// none, all or some of the suspect readings were dropped. With 3 flagged and 1 dropped, the last
// form gives "[1 lecture suspecte écartée sur 3]", its plural following the dropped ones.
std::string outliersMark(const Analysis& analysis) {
  const std::size_t flagged = analysis.outliers.size();
  const std::size_t dropped = droppedOutliers(analysis);
  if (flagged == 0) {
    return "";
  }
  if (dropped == 0) {
    // TRANSLATORS: at the end of a test's line in the history and the comparison: how many of
    // its readings are suspect, as the analysis's report lists them.
    return translatedCount("[{count} lecture suspecte]", "[{count} lectures suspectes]", flagged);
  }
  // Compared after the case of none dropped, so both numbers are at least 1 here.
  if (dropped == flagged) {
    // TRANSLATORS: as "[2 lectures suspectes]", all of them left out of the figures by
    // --drop-outliers.
    return translatedCount("[{count} lecture suspecte écartée]",
                           "[{count} lectures suspectes écartées]", flagged);
  }
  // TRANSLATORS: as "[2 lectures suspectes]", {count} of the {flagged} left out of the figures
  // by --drop-outliers: a zone whose every reading is suspect keeps them.
  return translatedCount("[{count} lecture suspecte écartée sur {flagged}]",
                         "[{count} lectures suspectes écartées sur {flagged}]", dropped,
                         {{"flagged", std::to_string(flagged)}});
}

std::vector<FigurePoint> profilePoints(const Profile& profile) {
  std::vector<FigurePoint> points;
  // The pieces are quadratic: a few points each draw them smoothly.
  forEachProfilePoint(profile, [&](std::size_t piece, double r) {
    // The callback receives the index of the piece with the radius, so the height is taken from
    // that piece. At a radius where two pieces meet, it is the index that decides which of them is
    // used.
    points.push_back({r, profile[piece].heightAt(r)});
  });
  return points;
}

namespace {

Band bandOf(const FigureIntervals& intervals) {
  // The four values are given by position, the 68 % pair before the 95 % one; all are doubles, so
  // swapping them would compile without a word.
  return {intervals.within68.low, intervals.within68.high, intervals.within95.low,
          intervals.within95.high};
}

// The target's expected readings and its band's edges over the radius, out to the mirror's edge
// from a little off the centre, where the band has no end.
// How the page names a reading, "z3 s2", built by appending: GCC 12 at -O3 reads a literal
// added to a temporary string as a copy that overlaps itself.
std::string readingLabel(int zone, int series) {
  std::string label = "z";
  label += std::to_string(zone + 1);
  label += " s";
  label += std::to_string(series + 1);
  return label;
}

// Appends the curves of the target and of its band, then the marks of the zones and of the single
// readings. The focus shift must already be in the analysis, as the single readings are moved by
// it.
void addToleranceBand(AnalysisFigure& figure, const Analysis& analysis) {
  const Measurement& test = analysis.test;
  constexpr int kSteps = 100;
  const double edgeMm = test.diameterMm / 2;
  const double startMm = edgeMm / kSteps;
  for (int k = 0; k <= kSteps; ++k) {
    // Gives 101 points from one hundredth of the edge's radius to the edge itself. With a diameter
    // of 200 mm they run from 1 mm to 100 mm in steps of 0.99 mm.
    const double h = startMm + (edgeMm - startMm) * k / kSteps;
    const double expected = expectedReadingMm(h, test.radiusMm, test.targetConic, test.source);
    const double tolerance =
        zoneToleranceMm(h, test.radiusMm, analysis.diffractionRadiusUm, test.source);
    figure.expected.push_back({h, expected});
    figure.lowerEdge.push_back({h, expected - tolerance});
    figure.upperEdge.push_back({h, expected + tolerance});
  }
  for (const ZoneFigures& zone : analysis.zones) {
    figure.zoneReadings.push_back({zone.radiusMm, zone.readingMm, zone.withinTolerance, ""});
  }
  // Each reading as the zone's is counted, dropped outliers included.
  const double sense = test.gauge == Gauge::Inward ? -1 : 1;
  // Finds whether this zone and series are among the outliers, and gives the mark a label in that
  // case alone. An empty label therefore means a reading that was not suspected.
  const auto mark = [&](int zone, int series, double readingMm) {
    const auto outlier =
        std::find_if(analysis.outliers.begin(), analysis.outliers.end(),
                     [&](const Outlier& o) { return o.zone == zone && o.series == series; });
    std::string label;
    if (outlier != analysis.outliers.end()) {
      label = readingLabel(zone, series);
    }
    // Raw readings are brought to the scale of the target: an inward gauge has its sign reversed,
    // then the focus shift is subtracted. An inward reading of 12 mm with a shift of -14 mm is
    // drawn at -12 + 14 = 2 mm.
    figure.seriesReadings.push_back(
        {test.zoneRadiusMm(zone), sense * readingMm - analysis.disc.focusShift, false, label});
  };
  for (std::size_t s = 0; s < test.readingsMm.size(); ++s) {
    for (int z = 0; z < test.zoneCount(); ++z) {
      const double reading = test.readingsMm[s][static_cast<std::size_t>(z)];
      // Missing readings have no place on the graph and are passed over.
      if (!std::isnan(reading)) {
        mark(z, static_cast<int>(s), reading);
      }
    }
  }
  // Dropped readings are drawn from the outlier list, which keeps their values, and get their
  // label like the other suspects.
  for (const Outlier& outlier : analysis.outliers) {
    if (outlier.dropped) {
      mark(outlier.zone, outlier.series, outlier.readingMm);
    }
  }
}

// The texts fill the structure by position and are all strings, so an exchange of two of them
// would compile and label the wrong part of the page. A new text must be put at the place of its
// field.
AnalysisFigureTexts analysisFigureTexts() {
  // TRANSLATORS: the texts of the analysis's page, beside its graphs, in a small type: each
  // legend has about as much room as the French one.
  return {translated("rayon (mm)"),
          translated("intervalle à 95 %"),
          translated("à 68 %"),
          translated("Front d'onde sur tout le diamètre"),
          translated("front d'onde contre la cible, points aux zones lues"),
          translated("meilleure mise au point"),
          translated("bulletin : profil moins sa parabole de référence"),
          translated("hachures : ombre de l'obstruction"),
          translated("Aberrations transversales des zones, entre +p et -p"),
          translated("barres : écart type des lectures de la zone, en aberration"),
          translated("Lectures contre la cible et sa bande de tolérance (|Lb| <= p)"),
          translated("lecture attendue de la cible"),
          translated("bords de la bande de tolérance"),
          translated("zones : disque plein dans la bande, cercle vide hors ; points : lectures "
                     "des séries, x : suspectes")};
}

}  // namespace

// Gathers the numbers and texts of the page and draws nothing. The summary must be the list from
// analysisSummary or start in the same way, with the verdict and then the heading: at least two
// lines are needed.
AnalysisFigure analysisFigure(const Analysis& analysis,
                              const BootstrapIntervals& intervals,
                              std::vector<std::string> summary) {
  const Measurement& test = analysis.test;
  AnalysisFigure figure;
  // The heading becomes the title and is left out of the report, which is made of the verdict and
  // of all that follows the heading.
  figure.title = summary[1];
  figure.report = {summary.front()};
  figure.report.insert(figure.report.end(), summary.begin() + 2, summary.end());
  figure.texts = analysisFigureTexts();
  figure.profile = profilePoints(analysis.residual);
  // Without scatter the band would have no width, so it is left empty.
  if (intervals.scatter) {
    for (std::size_t i = 0; i < intervals.profileRadiiMm.size(); ++i) {
      figure.profileBand.push_back(
          {intervals.profileRadiiMm[i], bandOf(intervals.profileHeightNm[i])});
    }
  }
  for (const ZoneFigures& zone : analysis.zones) {
    figure.points.push_back({zone.radiusMm, zone.heightNm});
  }
  // The candidate parabolas are numbered from 1 to 4, so 0 means that none was chosen and there is
  // no curve to subtract.
  if (analysis.bulletin && analysis.bulletin->precision.bestParabola != 0) {
    const MirrorTest& reduced = analysis.bulletin->reduced;
    const int best = analysis.bulletin->precision.bestParabola;
    // Runs over the edges and not the zones, from the centre at 0 to the last edge, which makes
    // one point more than there are zones.
    for (int i = 0; i <= test.zoneCount(); ++i) {
      const double r = reduced.zoneTable.hx[i];
      // The curve is the profile's height less that of the parabola at the same radius. With a
      // height of 20, A = 0.001 and B = 5, the radius 100 gives 20 - (5 + 10) = 5.
      figure.bulletin.push_back({r, reduced.profileHeight[i] - (reduced.parabolaB[best] +
                                                                reduced.parabolaA[best] * r * r)});
    }
  }
  // Zero stands for a mirror without obstruction.
  figure.obstructionRadiusMm = analysis.annulus ? analysis.annulus->innerRadiusMm : 0;
  // The readings' spread is shown where the report lists it: not beside the series alone.
  const bool spread = !(analysis.bulletin && analysis.bulletin->series);
  // The deviation along the axis counts twice with a moving source, whose readings are half those
  // of a fixed one for the same error of the mirror.
  const double doubling = test.source == Source::Moving ? 2 : 1;
  // Rounded up, so that about a dozen zones at most are labelled: 12 zones give a step of 1, 13
  // give 24 / 12 = 2 and 30 give 41 / 12 = 3.
  const int step = (test.zoneCount() + 11) / 12;
  for (int i = 0; i < test.zoneCount(); ++i) {
    const auto z = static_cast<std::size_t>(i);
    const ZoneFigures& zone = analysis.zones[z];
    // A zone read once has no finite deviation; its bar is given no length, as are all of them
    // when the spread is not shown.
    const double deviation =
        spread && std::isfinite(zone.standardDeviationMm) ? zone.standardDeviationMm : 0;
    // The fourth value turns the deviation from mm along the axis into µm across it. A deviation
    // of 0.1 mm at radius 80 with R = 2400 gives 1000 × 0.1 × 80 / 4800 = 1.67 µm, or 3.33 with a
    // moving source. The last value tells whether to label the zone: each step-th one and always
    // the outermost, so 13 zones label 2, 4 and so on to 12, then 13.
    figure.zones.push_back({test.zoneOuterMm(i), zone.radiusMm, zone.transverseUm,
                            1000 * doubling * deviation * zone.radiusMm / (2 * test.radiusMm),
                            bandOf(intervals.zoneTransverseUm[z]),
                            (i + 1) % step == 0 || i + 1 == test.zoneCount()});
  }
  // The bands of the zones are filled in above in any case; this flag tells whether there was
  // scatter to give them a width.
  figure.aberrationBands = intervals.scatter;
  figure.diffractionRadiusUm = analysis.diffractionRadiusUm;
  addToleranceBand(figure, analysis);
  return figure;
}

}  // namespace couteau
