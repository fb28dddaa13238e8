#pragma once
// The kernel's task objects: parts, nest parts, sheets of material and their lists. Every data
// object carries a 64-bit ID that is unique in the process, never reused and handed out in
// creation order (copies get a new one); the dialogs key their maps and list rows by it. The
// objects are held through std::shared_ptr; geometry lists keep the kernel's boost pointers.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/nestkernel/GeomItem.h"
#include "platform/nestkernel/Polygon2D.h"

namespace ZavaDivedevuz {

class NPDataBase {
public:
    NPDataBase();
    NPDataBase(const NPDataBase&);
    NPDataBase& operator=(const NPDataBase&) { return *this; }  // an object keeps its own ID
    virtual ~NPDataBase() = default;

    std::int64_t GetID() const { return m_iID; }

private:
    std::int64_t m_iID;
};

// An ordered list of data objects, itself a data object, with lookup and removal by ID.
template <class T>
class NPDataList : public NPDataBase, public std::vector<std::shared_ptr<T>> {
protected:
    std::shared_ptr<T> FindByID(std::int64_t id) const {
        const auto it =
            std::find_if(this->begin(), this->end(), [id](const auto& p) { return p && p->GetID() == id; });
        return it == this->end() ? std::shared_ptr<T>() : *it;
    }
    bool EraseByID(std::int64_t id) {
        const auto it =
            std::find_if(this->begin(), this->end(), [id](const auto& p) { return p && p->GetID() == id; });
        if (it == this->end()) {
            return false;
        }
        this->erase(it);
        return true;
    }
};

// Extra geometry of a part that is not cut outline (drawn in red by the previews).
class AncillaryData : public NPDataBase {
public:
    std::vector<GeomItemListPtr>& GetItemLists() { return m_itemLists; }
    const std::vector<GeomItemListPtr>& GetItemLists() const { return m_itemLists; }
    void AddItemList(GeomItemListPtr list) { m_itemLists.push_back(std::move(list)); }

private:
    std::vector<GeomItemListPtr> m_itemLists;
};
using AncillaryDataPtr = std::shared_ptr<AncillaryData>;

class Part : public NPDataBase {
public:
    Part() : m_pGeomItems(new GeomItemList) {}

    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetName() const { return m_strName; }
    void SetGeomItemList(GeomItemListPtr items) {
        m_pGeomItems = items ? items : GeomItemListPtr(new GeomItemList);
    }
    // The part's own list: changing it changes the part.
    GeomItemListPtr GetGeomItemList() const { return m_pGeomItems; }
    // With outlineOnly the part's outline items (its own list, shared); otherwise a new list of
    // the outline items followed by the items of every ancillary list.
    GeomItemListPtr GetGeomItems(bool outlineOnly) const;
    void SetAncillaryData(AncillaryDataPtr data) { m_pAncillaryData = std::move(data); }
    AncillaryDataPtr GetAncillaryData() const { return m_pAncillaryData; }

private:
    std::string m_strName;
    GeomItemListPtr m_pGeomItems;
    AncillaryDataPtr m_pAncillaryData;
};
using PartPtr = std::shared_ptr<Part>;

// How a part may turn on the sheet.
enum PART_ROT_STYLE {
    PART_ROT_FREE = 0,
    PART_ROT_PID2_INCREMENT = 1,
    PART_ROT_PI_INCREMENT = 2,
    PART_ROT_ZERO_FIXED = 3,
    PART_ROT_PID2_FIXED = 4,
    PART_ROT_PI_FIXED = 5,
    PART_ROT_PID2_3_FIXED = 6,
    PART_ROT_CUSTOM = 7,
};

// The order in which parts are placed: higher values first.
class NestPriority {
public:
    explicit NestPriority(int value = 10) : m_iValue(value) {}
    int GetValue() const { return m_iValue; }

private:
    int m_iValue;
};

class NestPart : public NPDataBase {
public:
    NestPart(PartPtr part, NestPriority priority, int count, int rotStyle, bool nestAsRect)
        : m_pPart(std::move(part)),
          m_priority(priority),
          m_iNestCount(count),
          m_iRotStyle(rotStyle),
          m_bNestAsRect(nestAsRect) {}

    PartPtr GetPart() const { return m_pPart; }
    NestPriority GetPriority() const { return m_priority; }
    void SetPriority(NestPriority priority) { m_priority = priority; }
    void SetNestCount(int count) { m_iNestCount = count; }
    int GetNestCount() const { return m_iNestCount; }
    // PART_ROT_STYLE, 0 to 7.
    void SetRotStyle(int style) { m_iRotStyle = style; }
    int GetRotStyle() const { return m_iRotStyle; }
    // The part's own angles (radians) for PART_ROT_CUSTOM.
    void SetCustomRotAng(const std::vector<double>& angles) { m_customAngles = angles; }
    const std::vector<double>& GetCustomRotAng() const { return m_customAngles; }
    // Place the part by its bounding rectangle.
    bool IsNestAsRect() const { return m_bNestAsRect; }

    int m_iGrade = -1;  // -1 none; parts pair with sheets of equal grade

private:
    PartPtr m_pPart;
    NestPriority m_priority;
    int m_iNestCount;
    int m_iRotStyle;
    bool m_bNestAsRect;
    std::vector<double> m_customAngles;
};
using NestPartPtr = std::shared_ptr<NestPart>;

class NestPartList : public NPDataList<NestPart> {
public:
    // The nest part with that ID (its own, not its part's), or null.
    NestPartPtr GetNestPartByID(std::int64_t id) const { return FindByID(id); }
    // False when no nest part has that ID.
    bool DelNestPartByID(std::int64_t id) { return EraseByID(id); }
};
using NestPartListPtr = std::shared_ptr<NestPartList>;

class Mat : public NPDataBase {
public:
    static constexpr int kRectMat = 0;
    static constexpr int kPolyMat = 1;

    virtual void SetName(const std::string& name) { m_strName = name; }
    virtual std::string GetName() const { return m_strName; }
    // kRectMat or kPolyMat.
    virtual int GetType() const = 0;
    virtual void SetMatCount(int count) { m_iCount = count; }
    virtual int GetMatCount() const { return m_iCount; }

    int m_iGrade = -1;

protected:
    Mat(const std::string& name, int count) : m_strName(name), m_iCount(count) {}

private:
    std::string m_strName;
    int m_iCount;
};
using MatPtr = std::shared_ptr<Mat>;

class RectMat : public Mat {
public:
    RectMat(const std::string& name, const Rect2D& rect, int count) : Mat(name, count), m_rect(rect) {}
    int GetType() const override { return kRectMat; }
    // The sheet's own rectangle, editable in place.
    Rect2D& GetMatRect() { return m_rect; }
    const Rect2D& GetMatRect() const { return m_rect; }

private:
    Rect2D m_rect;
};
using RectMatPtr = std::shared_ptr<RectMat>;

class PolyMat : public Mat {
public:
    PolyMat(const std::string& name, Polygon2DPtr outline, int count)
        : Mat(name, count), m_pOutline(std::move(outline)) {}
    int GetType() const override { return kPolyMat; }
    Polygon2DPtr GetMatPolygon() const { return m_pOutline; }
    // Holes of the sheet that take no part.
    void SetUselessHoleList(const std::vector<Polygon2DPtr>& holes) { m_holes = holes; }
    const std::vector<Polygon2DPtr>& GetUselessHoleList() const { return m_holes; }

private:
    Polygon2DPtr m_pOutline;
    std::vector<Polygon2DPtr> m_holes;
};
using PolyMatPtr = std::shared_ptr<PolyMat>;

class MatList : public NPDataList<Mat> {
public:
    MatPtr GetMatByID(std::int64_t id) const { return FindByID(id); }
    bool DelMatByID(std::int64_t id) { return EraseByID(id); }
};
using MatListPtr = std::shared_ptr<MatList>;

}  // namespace ZavaDivedevuz
