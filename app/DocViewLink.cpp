/*
 * Supplies the MFC run-time class information that ties CDocViewLink to CView.
 */
#include "app/DocViewLink.h"

IMPLEMENT_DYNAMIC(CDocViewLink, CView)
