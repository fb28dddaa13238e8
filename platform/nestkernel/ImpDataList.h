#pragma once
// The nesting kernel's import list: the extraction data of the drawings it read, each shared
// between the document and the worker that converts it. A list holds its data through shared
// pointers; clearing it releases the document's share.
#include <boost/shared_ptr.hpp>
#include <vector>

namespace ZavaDivedevuz {

// The extraction data of one drawing: its line and arc items and its polylines with their layer
// names and colours.
class ImpData;
using ImpDataPtr = boost::shared_ptr<ImpData>;

using ImpDataList = std::vector<ImpDataPtr>;
using ImpDataListPtr = boost::shared_ptr<ImpDataList>;

}  // namespace ZavaDivedevuz
