/*
 * Supplies the run-time class that GetView looks up and the default answer on cutter visibility.
 */
#include "app/document/DocViewLink.h"

IMPLEMENT_DYNAMIC(CDocViewLink, CView)

bool CDocViewLink::IsCutterShown(int) const {
    return true;
}
