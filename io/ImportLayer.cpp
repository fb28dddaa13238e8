/*
 * Tests, empties and stamps the record's entity lists by naming them one by one, so a list added
 * later must be entered here by hand.
 */
#include "io/ImportLayer.h"

bool ImportLayer::IsEmpty() const {
    return m_aPoints.empty() && m_aEntities2.empty() && m_aEntities3.empty() && m_aLines.empty() &&
           m_aPolylines.empty() && m_aEntities6.empty();
}

void ImportLayer::ClearLists() {
    // Only the lists are emptied; name, key, cut type and attributes keep their values.
    m_aPoints.clear();
    m_aEntities2.clear();
    m_aEntities3.clear();
    m_aLines.clear();
    m_aPolylines.clear();
    m_aEntities6.clear();
}

void ImportLayer::ApplyCutType() {
    auto apply = [this](const auto& entities) {
        for (CEntity* entity : entities) {
            // Null entries are skipped; a record still at -1 overwrites earlier cut types with -1.
            if (entity != nullptr)
                entity->m_nCutType = m_nCutType;
        }
    };
    apply(m_aLines);
    apply(m_aEntities2);
    apply(m_aEntities3);
    apply(m_aEntities6);
    apply(m_aPolylines);
}
