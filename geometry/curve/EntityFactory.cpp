// Creating and copying entities by their type code; it needs every entity class, so it lives
// apart from the entity base.
#include <type_traits>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Entity.h"
#include "geometry/entities/Line.h"
#include "geometry/entities/Nurbs.h"

namespace {

// Copies other into self with the class's own copy member when both are of that class.
template <class T>
void CopyAs(CEntity* self, CEntity* other) {
    auto* target = dynamic_cast<T*>(self);
    auto* source = dynamic_cast<T*>(other);
    if (target != nullptr && source != nullptr) {
        target->CopyFrom(source);
    }
}

// A new T built by its copy constructor from source; null unless source is a T.
template <class T>
CEntity* CopyOf(CEntity* source) {
    auto* typed = dynamic_cast<T*>(source);
    if (typed == nullptr) {
        return nullptr;
    }
    if constexpr (std::is_constructible_v<T, T*>) {
        return new T(typed);
    } else {
        return new T(*typed);
    }
}

}  // namespace

void CEntity::CopyFrom(CEntity* other) {
    if (other == nullptr || other == this || other->m_nType != m_nType) {
        return;
    }
    switch (m_nType) {
        case 1:
            CopyAs<CLine>(this, other);
            break;
        case 2:
            CopyAs<CArc>(this, other);
            break;
        case 3:
            CopyAs<CEllipse>(this, other);
            break;
        case 5:
            CopyAs<CNurbs>(this, other);
            break;
        default:
            break;
    }
}

CEntity* CEntity::Create(int type) {
    switch (type) {
        case 1:
            return new CLine();
        case 2:
            return new CArc();
        case 3:
            return new CEllipse();
        case 5:
            return new CNurbs();
        case 6:
            return new CCompoundCurve();
        default:
            return nullptr;
    }
}

CEntity* CEntity::Create(int type, CEntity* source) {
    switch (type) {
        case 1:
            return CopyOf<CLine>(source);
        case 2:
            return CopyOf<CArc>(source);
        case 3:
            return CopyOf<CEllipse>(source);
        case 5:
            return CopyOf<CNurbs>(source);
        case 6:
            return CopyOf<CCompoundCurve>(source);
        default:
            return nullptr;
    }
}
