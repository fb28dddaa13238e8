/*
 * Computes each result into a local tuple or value and assigns it to the output pointer last, so a
 * thrown HException leaves the caller's output as it was. The arithmetic operators check each
 * element for being a number before reading it, while the search compares elements directly and
 * stops at the first match.
 */
#include "platform/halcon/TupleOperators.h"

#include <algorithm>
#include <numbers>

#include "platform/halcon/HException.h"

namespace ruviri::halcon {

void TupleMin2(const HTuple& tuple1, const HTuple& tuple2, HTuple* min) {
    const Hlong n1 = tuple1.Length(), n2 = tuple2.Length();
    if (n1 != n2 && n1 != 1 && n2 != 1)
        throw HException("TupleMin2", "the tuples differ in length");
    // An empty tuple beside an empty or single-valued one gives an empty result, as there is
    // nothing to pair.
    const Hlong n = (n1 == 0 || n2 == 0) ? 0 : std::max(n1, n2);
    HTuple out;
    for (Hlong i = 0; i < n; ++i) {
        const HTupleElement& a = tuple1[n1 == 1 ? 0 : i];
        const HTupleElement& b = tuple2[n2 == 1 ? 0 : i];
        if (!a.IsNumber() || !b.IsNumber())
            throw HException("TupleMin2", "text where a number is expected");
        // A mixed pair is compared as doubles, so the integer 2 against 3.5 yields 2.0.
        if (a.GetType() == HTupleElement::Type::Integer && b.GetType() == HTupleElement::Type::Integer)
            out.Append(static_cast<long long>(std::min(a.L(), b.L())));
        else
            out.Append(std::min(a.D(), b.D()));
    }
    *min = out;
}

void TupleRad(const HTuple& degrees, HTuple* radians) {
    HTuple out;
    for (Hlong i = 0; i < degrees.Length(); ++i) {
        if (!degrees[i].IsNumber())
            throw HException("TupleRad", "text where a number is expected");
        out.Append(degrees[i].D() * std::numbers::pi / 180);
    }
    *radians = out;
}

void TupleFind(const HTuple& tuple, const HTuple& toFind, HTuple* index) {
    if (toFind.Length() != 1)
        throw HException("TupleFind", "one value to find expected");
    for (Hlong i = 0; i < tuple.Length(); ++i)
        if (tuple[i] == toFind[0]) {
            *index = HTuple(i);
            return;
        }
    *index = HTuple(-1);
}

}  // namespace ruviri::halcon
