/*
 * Lays out simulation pictures with their texts on a black ground and draws them either as a
 * document or as grey pixels. layoutOf comes first: it wraps every text and fixes every position
 * in the figure's pixels, because the page or image must have its size before it can be made.
 * drawFigure then paints from that Layout on whichever cairo context it is given, so both outputs
 * share one arrangement. The entries at the end differ only in the surface, the scale and how the
 * result is taken out.
 */
#include "simulation_figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "cairo_document.h"
#include "language.h"

namespace couteau {

namespace {

// The pages are drawn in the figure's pixels, a quarter of a millimetre each.
constexpr double kMmPerPixel = 0.25;
constexpr double kTextGrey = 0.85;

// Each text wrapped to its width, and where each row of pictures stands.
struct Layout {
  double margin = 0;
  double textPx = 0;   // the font's size
  double pitchPx = 0;  // from one line of text to the next
  int columns = 0;
  int panelPx = 0;
  double widthPx = 0;
  double heightPx = 0;
  std::vector<std::vector<std::string>> headings;               // each column's lines
  std::vector<std::vector<std::vector<std::string>>> captions;  // each row's, each panel's
  std::vector<double> rowTops;                                  // of each row's pictures
  std::vector<std::string> parameters;
};

// Measures the advance in the font set on cr, so face and size must be set before the first call.
double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// The lines cut between words so that each fits the width.
std::vector<std::string> wrapped(cairo_t* cr, const std::vector<std::string>& lines, double width) {
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string word;
    std::string current;
    while (words >> word) {
      const std::string longer = current.empty() ? word : current + " " + word;
      // A word is taken as long as the line with it still fits. The first word of a line is taken
      // untested, so one wider than the width stands alone and sticks out.
      if (!current.empty() && textWidth(cr, longer) > width) {
        result.push_back(current);
        current = word;
      } else {
        current = longer;
      }
    }
    // Also reached for a line without words, which gives one empty line and so keeps its height.
    result.push_back(current);
  }
  return result;
}

std::size_t mostLines(const std::vector<std::vector<std::string>>& texts) {
  std::size_t most = 0;
  for (const std::vector<std::string>& lines : texts) {
    most = std::max(most, lines.size());
  }
  return most;
}

// The first picture's width is taken as the size of every cell. With 512-pixel pictures the margin
// is 21, the text 18 and the pitch 27; two columns make a width of 2 * 21 + 2 * 512 + 21 = 1087.
Layout layoutOf(const SimulationFigure& figure) {
  if (figure.rows.empty() || figure.rows.front().panels.empty()) {
    throw std::runtime_error(translated("the figure has no picture"));
  }
  Layout layout;
  layout.panelPx = figure.rows.front().panels.front().picture.widthPx;
  // Only the panel's size and the page's are set here; drawFigure returns before it needs any
  // other field.
  if (figure.alone) {
    layout.widthPx = layout.panelPx;
    layout.heightPx = layout.panelPx;
    return layout;
  }
  for (const SimulationRow& row : figure.rows) {
    layout.columns = std::max(layout.columns, static_cast<int>(row.panels.size()));
  }
  // Whole pixels throughout, so that every picture falls on the image's own pixels.
  layout.margin = std::max(12, layout.panelPx / 24);
  layout.textPx = std::clamp(layout.panelPx / 28, 11, 18);
  layout.pitchPx = std::round(1.5 * layout.textPx);
  layout.widthPx =
      2 * layout.margin + layout.columns * layout.panelPx + (layout.columns - 1) * layout.margin;

  // No page exists yet to measure on, so a one-pixel surface serves. Face and size must be those
  // drawFigure uses, or the wrapped lines would not fit when drawn.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, sansFace());
  cairo_set_font_size(cr, layout.textPx);
  // A text may overhang its picture by a quarter of a margin on each side, which leaves half a
  // margin between neighbouring columns.
  const double columnWidth = layout.panelPx + layout.margin / 2;
  for (const std::string& heading : figure.columnHeadings) {
    layout.headings.push_back(wrapped(cr, {heading}, columnWidth));
  }
  // For the 512-pixel example with one heading line, the first row starts at 21 + 27 = 48. One
  // caption line then moves y to 48 + 512 + 27 + 11 = 598, and one parameter line gives a height
  // of 598 + 11 + 27 + 21 = 657.
  double y = layout.margin + static_cast<double>(mostLines(layout.headings)) * layout.pitchPx;
  for (const SimulationRow& row : figure.rows) {
    std::vector<std::vector<std::string>>& captions = layout.captions.emplace_back();
    for (const SimulationPanel& panel : row.panels) {
      // An empty caption is kept from wrapped, which would return one empty line and take up a
      // pitch of height.
      captions.push_back(panel.caption.empty() ? std::vector<std::string>()
                                               : wrapped(cr, {panel.caption}, columnWidth));
    }
    // The label's line is added before the top is stored, so rowTops is where the pictures begin,
    // below the label.
    y += row.label.empty() ? 0 : layout.pitchPx;
    layout.rowTops.push_back(y);
    // The longest caption of the row sets the height for all its panels.
    y += layout.panelPx + static_cast<double>(mostLines(captions)) * layout.pitchPx +
         std::round(layout.margin / 2);
  }
  layout.parameters = wrapped(cr, figure.parameters, layout.widthPx - 2 * layout.margin);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  layout.heightPx = y + std::round(layout.margin / 2) +
                    static_cast<double>(layout.parameters.size()) * layout.pitchPx + layout.margin;
  return layout;
}

// The picture, and unless it is alone its rim and circle.
void drawPanel(cairo_t* cr, const SimulationPanel& panel, double x, double y, bool alone) {
  const int sizePx = panel.picture.widthPx;
  // Cairo pads the rows of an A8 surface, so the stride can exceed the width: 510 pixels take 512
  // bytes. The levels have no padding and are therefore copied row by row.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, sizePx);
  std::vector<unsigned char> alpha(static_cast<std::size_t>(stride) *
                                   static_cast<std::size_t>(sizePx));
  for (int row = 0; row < sizePx; ++row) {
    std::copy_n(panel.picture.levels.begin() + static_cast<std::ptrdiff_t>(row) * sizePx, sizePx,
                alpha.begin() + static_cast<std::ptrdiff_t>(row) * stride);
  }
  // The surface uses alpha's memory without copying it, so alpha has to outlive it.
  cairo_surface_t* mask =
      cairo_image_surface_create_for_data(alpha.data(), CAIRO_FORMAT_A8, sizePx, sizePx, stride);
  // White through the grey levels, on the black beneath.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_mask_surface(cr, mask, x, y);
  cairo_surface_destroy(mask);
  if (alone) {
    return;
  }
  if (panel.rim) {
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 1);
    // Without a new path, a current point left by earlier drawing would be joined to the arc by a
    // line.
    cairo_new_path(cr);
    cairo_arc(cr, x + sizePx / 2.0, y + sizePx / 2.0, sizePx / 2.0 + 0.5, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
  }
  if (panel.circleRadiusPx > 0) {
    const double dashes[] = {2, 3};
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_new_path(cr);
    cairo_arc(cr, x + sizePx / 2.0, y + sizePx / 2.0, panel.circleRadiusPx, 0,
              2 * std::numbers::pi);
    cairo_stroke(cr);
    // Back to solid lines, as the dash would stay set on the context for later strokes.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

void drawFigure(cairo_t* cr, const SimulationFigure& figure, const Layout& layout) {
  // The ground must be painted first: the pictures are white laid on through a mask, so their dark
  // parts are whatever lies beneath.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, layout.widthPx, layout.heightPx);
  cairo_fill(cr);
  if (figure.alone) {
    drawPanel(cr, figure.rows.front().panels.front(), 0, 0, true);
    return;
  }
  cairo_set_font_face(cr, sansFace());
  // Lines of text from the baseline of the first, each centred on x, or from x when left.
  const auto text = [&](double x, double y, const std::vector<std::string>& lines, bool left) {
    // Set at each call, because drawPanel leaves its own colour on the context.
    cairo_set_source_rgb(cr, kTextGrey, kTextGrey, kTextGrey);
    for (const std::string& line : lines) {
      drawText(cr, x, y, layout.textPx, line, left ? -1 : 0);
      y += layout.pitchPx;
    }
  };
  const auto columnX = [&](std::size_t column) {
    return layout.margin + static_cast<double>(column) * (layout.panelPx + layout.margin);
  };
  for (std::size_t c = 0; c < layout.headings.size(); ++c) {
    // y is a baseline, so one text size is added to the top of the line.
    text(columnX(c) + layout.panelPx / 2.0, layout.margin + layout.textPx, layout.headings[c],
         false);
  }
  for (std::size_t r = 0; r < figure.rows.size(); ++r) {
    const SimulationRow& row = figure.rows[r];
    const double top = layout.rowTops[r];
    if (!row.label.empty()) {
      // Falls in the pitch that layoutOf kept free above the pictures. The label is drawn as a
      // single line, unwrapped.
      text(layout.margin, top - layout.pitchPx + layout.textPx, {row.label}, true);
    }
    for (std::size_t c = 0; c < row.panels.size(); ++c) {
      drawPanel(cr, row.panels[c], columnX(c), top, false);
      text(columnX(c) + layout.panelPx / 2.0, top + layout.panelPx + layout.textPx * 1.2,
           layout.captions[r][c], false);
    }
  }
  // Counted up from the bottom edge: in the example 657 - 21 - 27 + 18 = 627, the same as counting
  // down from the rows, 598 + 11 + 18.
  text(layout.margin,
       layout.heightPx - layout.margin -
           static_cast<double>(layout.parameters.size()) * layout.pitchPx + layout.textPx,
       layout.parameters, true);
}

}  // namespace

extern "C" void couteau_draw_simulation_figure(const SimulationFigure& figure,
                                               DocumentKind kind,
                                               std::string& bytes) {
  const Layout layout = layoutOf(figure);
  // The document is sized in mm and the scale below lets drawFigure go on in pixels: 1087 by 657
  // pixels become 271.75 by 164.25 mm.
  CairoDocument document(kind, layout.widthPx * kMmPerPixel, layout.heightPx * kMmPerPixel,
                         figure.title);
  cairo_t* cr = document.context();
  cairo_scale(cr, kMmPerPixel, kMmPerPixel);
  drawFigure(cr, figure, layout);
  bytes = document.finish();
}

extern "C" void couteau_raster_simulation_figure(const SimulationFigure& figure,
                                                 GreyPicture& raster) {
  const Layout layout = layoutOf(figure);
  // The layout's sizes are whole numbers already; the rounding only changes their type.
  raster.widthPx = static_cast<int>(std::lround(layout.widthPx));
  raster.heightPx = static_cast<int>(std::lround(layout.heightPx));
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, raster.widthPx, raster.heightPx);
  cairo_t* cr = cairo_create(surface);
  drawFigure(cr, figure, layout);
  cairo_destroy(cr);
  // Pending drawing must reach the memory before it is read directly.
  cairo_surface_flush(surface);
  // Cairo returns a surface in an error state, not a null one, when it cannot make it, and drawing
  // on that does nothing, so the check can wait until here.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw std::runtime_error(translated("the drawing failed"));
  }
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  raster.levels.resize(static_cast<std::size_t>(raster.widthPx) *
                       static_cast<std::size_t>(raster.heightPx));
  for (int y = 0; y < raster.heightPx; ++y) {
    for (int x = 0; x < raster.widthPx; ++x) {
      // A grey pixel of RGB24 has its three bytes alike; the green one is read.
      raster.levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.widthPx) +
                    static_cast<std::size_t>(x)] =
          data[static_cast<std::ptrdiff_t>(y) * stride + 4 * x + 1];
    }
  }
  cairo_surface_destroy(surface);
}

}  // namespace couteau
