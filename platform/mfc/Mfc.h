#pragma once
// Everything of the MFC stand-ins; included where the MFC code included "stdafx.h".
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/Rect.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Time.h"
#include "platform/mfc/Types.h"
