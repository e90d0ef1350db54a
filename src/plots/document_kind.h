#pragma once

namespace couteau {

enum class DocumentKind { Pdf, Png, Svg };

}  // namespace couteau
