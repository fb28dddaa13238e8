#include "geometry/math/Dot.h"

#include "geometry/math/Point3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

IMPLEMENT_SERIAL(CDot, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kExact = 1e-20;
constexpr double kNear = 0.001;

bool WithinXY(const CDot* a, const CDot* b, double tolerance) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return std::fabs(a->m_dX - b->m_dX) <= tolerance && std::fabs(a->m_dY - b->m_dY) <= tolerance;
}

// The sanitizer builds leave every dot to the allocator, so that they still see each dot's
// own lifetime.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooledDots = false;
#else
constexpr bool kPooledDots = true;
#endif

// Blocks of dots, handed out one dot at a time; a freed dot waits for the next one made. A block
// whose dots are all free is given back when a job is closed (ReleaseFreeDotBlocks). The vertices
// of the polylines (CPoint3D) come from a pool of their own size the same way.
template <std::size_t Size>
class DotPool {
public:
    struct FreeDot {
        FreeDot* next;
    };
    // What a thread gets at a time: freed dots chained through their first word, else a stretch of
    // a block never used (which the thread touches itself, outside the lock).
    struct Batch {
        FreeDot* freed = nullptr;
        std::size_t count = 0;
        char* fresh = nullptr;
        char* freshEnd = nullptr;
    };

    // Freed dots come back as a thread's whole chain and go out as one, so the lock is held for
    // a few instructions; count bounds the fresh stretch only.
    Batch Take(std::size_t count) {
        Batch batch;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_freed.empty()) {
            batch.freed = m_freed.back().first;
            batch.count = m_freed.back().count;
            m_freed.pop_back();
            m_freedDots -= batch.count;
            return batch;
        }
        if (m_pNext == m_pEnd) {
            // The first block is small, so that a program with few dots keeps little.
            const std::size_t dots = m_blocks.empty() ? kFirstBlockDots : kBlockDots;
            auto* block = static_cast<char*>(::operator new(dots* kDotSize));
            const Block made{block, dots};
            m_blocks.insert(std::upper_bound(m_blocks.begin(), m_blocks.end(), made), made);
            m_pNext = block;
            m_pEnd = block + dots * kDotSize;
        }
        batch.fresh = m_pNext;
        m_pNext +=
            std::min<std::size_t>(count, static_cast<std::size_t>(m_pEnd - m_pNext) / kDotSize) * kDotSize;
        batch.freshEnd = m_pNext;
        return batch;
    }

    // Takes back a chain of count dots, linked through next and ending in null.
    void Give(FreeDot* first, std::size_t count) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_freed.push_back({first, count});
        m_freedDots += count;
    }

    // Frees every block whose dots are all back in the pool (freed, or never handed out); dots
    // that threads keep in their own lists keep their blocks. Returns the bytes freed.
    std::size_t ReleaseWholeBlocks() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing worth a walk over the free dots came back since the last time.
        if (m_blocks.empty() || m_freedDots < m_freedAtRelease + kBlockDots) {
            return 0;
        }
        std::vector<std::size_t> free(m_blocks.size(), 0);
        std::size_t last = 0;
        const auto blockOf = [&](const char* dot) {
            if (!m_blocks[last].Holds(dot)) {
                const auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), Block{dot, 0});
                last = static_cast<std::size_t>(it - m_blocks.begin()) - 1;
            }
            return last;
        };
        if (m_pNext != m_pEnd) {
            free[blockOf(m_pNext)] += static_cast<std::size_t>(m_pEnd - m_pNext) / kDotSize;
        }
        for (const Chain& chain : m_freed) {
            for (const FreeDot* dot = chain.first; dot != nullptr; dot = dot->next) {
                ++free[blockOf(reinterpret_cast<const char*>(dot))];
            }
        }
        std::vector<bool> whole(m_blocks.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < m_blocks.size(); ++i) {
            whole[i] = free[i] == m_blocks[i].dots;
            any = any || whole[i];
        }
        if (!any) {
            m_freedAtRelease = m_freedDots;
            return 0;
        }
        // The dots of the blocks that stay go back as one chain, made before any block is freed.
        FreeDot* kept = nullptr;
        std::size_t keptCount = 0;
        for (const Chain& chain : m_freed) {
            for (FreeDot* dot = chain.first; dot != nullptr;) {
                FreeDot* next = dot->next;
                if (!whole[blockOf(reinterpret_cast<const char*>(dot))]) {
                    dot->next = kept;
                    kept = dot;
                    ++keptCount;
                }
                dot = next;
            }
        }
        m_freed.clear();
        if (kept != nullptr) {
            m_freed.push_back({kept, keptCount});
        }
        if (m_pNext != m_pEnd && whole[blockOf(m_pNext)]) {
            m_pNext = m_pEnd = nullptr;
        }
        std::size_t out = 0;
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < m_blocks.size(); ++i) {
            if (whole[i]) {
                ::operator delete(const_cast<char*>(m_blocks[i].begin));
                bytes += m_blocks[i].dots * kDotSize;
            } else {
                m_blocks[out++] = m_blocks[i];
            }
        }
        m_blocks.resize(out);
        m_freedDots = keptCount;
        m_freedAtRelease = keptCount;
        return bytes;
    }

    static constexpr std::size_t kDotSize = Size;

private:
    static_assert(kDotSize % alignof(CDot) == 0 && kDotSize >= sizeof(FreeDot));
    static constexpr std::size_t kFirstBlockDots = 256;
    static constexpr std::size_t kBlockDots = 16384;

    struct Chain {
        FreeDot* first;
        std::size_t count;
    };
    struct Block {
        const char* begin;
        std::size_t dots;
        bool Holds(const char* dot) const { return dot >= begin && dot < begin + dots * kDotSize; }
        bool operator<(const Block& other) const { return std::less<const char*>()(begin, other.begin); }
    };
    std::mutex m_mutex;
    std::vector<Chain> m_freed;
    std::size_t m_freedDots = 0;       // dots in m_freed
    std::size_t m_freedAtRelease = 0;  // m_freedDots after the last release
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    std::vector<Block> m_blocks;  // by address
};

// Never destroyed: dots of static objects may still be freed while the program ends.
template <std::size_t Size>
DotPool<Size>& Pool() {
    static auto* pool = new DotPool<Size>;
    return *pool;
}

// Each thread keeps a few dots of its own and takes and gives them back to the pool in batches, so
// threads that build curves side by side do not queue for the pool at every dot. The list has no
// destructor, so it can be used until the thread's very end; the guard below hands it back when
// the thread ends, after which the thread's dots go to the pool one at a time.
template <std::size_t Size>
struct ThreadDots {
    typename DotPool<Size>::FreeDot* head = nullptr;
    std::size_t count = 0;
    char* fresh = nullptr;
    char* freshEnd = nullptr;
    bool ended = false;
};
constexpr std::size_t kThreadBatch = 256;
template <std::size_t Size>
constinit thread_local ThreadDots<Size> t_dots;

// Hands the whole list (and the stretch not used yet) back to the pool.
template <std::size_t Size>
void GiveBackAll(ThreadDots<Size>& local) {
    using FreeDot = typename DotPool<Size>::FreeDot;
    for (; local.fresh != local.freshEnd; local.fresh += Size) {
        auto* dot = reinterpret_cast<FreeDot*>(local.fresh);
        dot->next = local.head;
        local.head = dot;
    }
    if (local.head != nullptr) {
        std::size_t count = 0;
        for (const FreeDot* dot = local.head; dot != nullptr; dot = dot->next) {
            ++count;
        }
        Pool<Size>().Give(local.head, count);
    }
    local.head = nullptr;
    local.count = 0;
}

template <std::size_t Size>
struct ThreadDotsGuard {
    bool armed = false;
    ThreadDotsGuard() = default;
    ThreadDotsGuard(const ThreadDotsGuard&) = delete;
    ThreadDotsGuard& operator=(const ThreadDotsGuard&) = delete;
    ~ThreadDotsGuard() {
        t_dots<Size>.ended = true;
        GiveBackAll(t_dots<Size>);
    }
};
// Made on a thread's first use of its list, which registers its destructor for the thread's end
// (a function's own thread_local object is registered there for certain).
template <std::size_t Size>
void ArmThreadDotsGuard() {
    thread_local ThreadDotsGuard<Size> guard;
    guard.armed = true;
}

template <std::size_t Size>
void* TakeDot() {
    ThreadDots<Size>& local = t_dots<Size>;
    if (local.head == nullptr && local.fresh == local.freshEnd) {
        const typename DotPool<Size>::Batch batch = Pool<Size>().Take(local.ended ? 1 : kThreadBatch);
        if (local.ended) {
            // No list after the thread's end: one dot is used, the rest of a freed chain goes back
            // (a fresh stretch holds exactly one).
            if (batch.freed == nullptr) {
                return batch.fresh;
            }
            if (batch.freed->next != nullptr) {
                Pool<Size>().Give(batch.freed->next, batch.count - 1);
            }
            return batch.freed;
        }
        // The first use on this thread makes the guard that hands the list back at its end.
        ArmThreadDotsGuard<Size>();
        local.head = batch.freed;
        local.count = batch.count;
        local.fresh = batch.fresh;
        local.freshEnd = batch.freshEnd;
    }
    if (local.head != nullptr) {
        auto* dot = local.head;
        local.head = dot->next;
        --local.count;
        return dot;
    }
    void* dot = local.fresh;
    local.fresh += Size;
    return dot;
}

template <std::size_t Size>
void GiveDot(void* pointer) {
    using FreeDot = typename DotPool<Size>::FreeDot;
    auto* dot = static_cast<FreeDot*>(pointer);
    ThreadDots<Size>& local = t_dots<Size>;
    if (local.ended) {
        dot->next = nullptr;
        Pool<Size>().Give(dot, 1);
        return;
    }
    if (local.head == nullptr) {
        ArmThreadDotsGuard<Size>();
    }
    dot->next = local.head;
    local.head = dot;
    ++local.count;
    // A thread that frees far more than it makes (the user-interface thread freeing a drawing)
    // hands the surplus back, keeping one batch.
    if (local.count >= 2 * kThreadBatch) {
        FreeDot* last = local.head;
        for (std::size_t i = 1; i < kThreadBatch; ++i) {
            last = last->next;
        }
        FreeDot* surplus = last->next;
        last->next = nullptr;
        Pool<Size>().Give(surplus, local.count - kThreadBatch);
        local.count = kThreadBatch;
    }
}

// Decided once, at the first dot made: RUVIRI_DOT_BLOCKS=0 in the environment leaves every dot
// to the allocator, for a program that counts its allocations to find what it did not free.
bool Pooled() {
    static const bool pooled = [] {
        const char* setting = std::getenv("RUVIRI_DOT_BLOCKS");
        return kPooledDots && (setting == nullptr || std::strcmp(setting, "0") != 0);
    }();
    return pooled;
}

template <std::size_t Size>
std::size_t ReleaseWholeBlocksOf() {
    // The calling thread's own free dots (those of the job it just freed) go back first.
    ThreadDots<Size>& local = t_dots<Size>;
    if (!local.ended) {
        GiveBackAll(local);
    }
    return Pool<Size>().ReleaseWholeBlocks();
}

// An object of the class itself comes from its pool; a derived class has a size of its own and
// goes to the allocator.
template <class T>
void* NewPooled(std::size_t size) {
    if (!Pooled() || size != sizeof(T)) {
        return ::operator new(size);
    }
    return TakeDot<sizeof(T)>();
}

template <class T>
void DeletePooled(void* pointer, std::size_t size) {
    if (pointer == nullptr) {
        return;
    }
    if (!Pooled() || size != sizeof(T)) {
        ::operator delete(pointer);
        return;
    }
    GiveDot<sizeof(T)>(pointer);
}

}  // namespace

std::size_t ReleaseFreeDotBlocks() {
    if (!Pooled()) {
        return 0;
    }
    std::size_t bytes = ReleaseWholeBlocksOf<sizeof(CDot)>();
    if constexpr (sizeof(CPoint3D) != sizeof(CDot)) {
        bytes += ReleaseWholeBlocksOf<sizeof(CPoint3D)>();
    }
    return bytes;
}

void* CDot::operator new(std::size_t size) {
    return NewPooled<CDot>(size);
}

void CDot::operator delete(void* pointer, std::size_t size) {
    DeletePooled<CDot>(pointer, size);
}

void* CPoint3D::operator new(std::size_t size) {
    return NewPooled<CPoint3D>(size);
}

void CPoint3D::operator delete(void* pointer, std::size_t size) {
    DeletePooled<CPoint3D>(pointer, size);
}

CDot::CDot(double x, double y, double z) : m_dX(x), m_dY(y), m_dZ(z), m_uRare(kNoPartIndexMinusOne) {}

CDot::CDot(const CDot& other) : CObject() {
    CopyFrom(&other);
}

CDot& CDot::operator=(const CDot& other) {
    if (this == &other) {
        return *this;
    }
    m_dX = other.m_dX;
    m_dY = other.m_dY;
    m_dZ = other.m_dZ;
    if (const Rare* rare = other.RareIfMade()) {
        MakeRare() = *rare;
    } else {
        FreeRare();
        m_uRare = other.m_uRare;
    }
    return *this;
}

CDot::~CDot() {
    FreeRare();
}

CDot::Rare& CDot::MakeRare() {
    if (Rare* rare = RareIfMade()) {
        return *rare;
    }
    auto* rare = new Rare;
    rare->m_nOwnerIndex = m_uRare == kNoPartIndexMinusOne ? -1 : 0;
    m_uRare = reinterpret_cast<std::uintptr_t>(rare);
    return *rare;
}

void CDot::FreeRare() {
    delete RareIfMade();
    m_uRare = kNoPart;
}

void CDot::SetOwnerIndex(int index) {
    if (RareIfMade() == nullptr && (index == 0 || index == -1)) {
        m_uRare = index == 0 ? kNoPart : kNoPartIndexMinusOne;
        return;
    }
    MakeRare().m_nOwnerIndex = index;
}

void CDot::CopyFrom(const CDot* other) {
    ASSERT(other != nullptr);
    m_dX = other->m_dX;
    m_dY = other->m_dY;
    m_dZ = other->m_dZ;
    const Rare* from = other->RareIfMade();
    if (from == nullptr && RareIfMade() == nullptr) {
        // Every copied field is at its default on both sides, and so is the owner pointer.
        return;
    }
    const Rare defaults;
    if (from == nullptr) {
        from = &defaults;
    }
    Rare& to = MakeRare();
    to.m_dX2 = from->m_dX2;
    to.m_dY2 = from->m_dY2;
    to.m_dValue = from->m_dValue;
    to.m_nFlag = from->m_nFlag;
    to.m_nAttr = from->m_nAttr;
    to.m_dAttr = from->m_dAttr;
    to.m_pOwner = nullptr;
}

void CDot::ResetToCopy() {
    Rare* rare = RareIfMade();
    if (rare == nullptr) {
        m_uRare = kNoPart;
        return;
    }
    rare->m_nOwnerKind = 0;
    rare->m_nOwnerIndex = 0;
    rare->m_dBulge = 0.0;
    rare->m_pOwner = nullptr;
    rare->m_nOwnerSlot = 0;
    rare->m_dSavedX = 0.0;
    rare->m_dSavedY = 0.0;
}

CDot* CDot::SetXYZ(double x, double y, double z) {
    m_dX = x;
    m_dY = y;
    m_dZ = z;
    if (Rare* rare = RareIfMade()) {
        rare->m_dValue = 0.0;
        rare->m_nAttr = 0;
        rare->m_dAttr = 0.0;
        rare->m_pOwner = nullptr;
    }
    return this;
}

void CDot::SaveCopy() {
    Store(&Rare::m_dSavedX, m_dX);
    Store(&Rare::m_dSavedY, m_dY);
}

void CDot::RestoreCopy() {
    m_dX = Field(&Rare::m_dSavedX, 0.0);
    m_dY = Field(&Rare::m_dSavedY, 0.0);
}

double CDot::DistanceTo(const CDot* other) const {
    ASSERT(other != nullptr);
    return DistanceTo(other->m_dX, other->m_dY, other->m_dZ);
}

double CDot::DistanceTo(double x, double y, double z) const {
    const double dx = x - m_dX;
    const double dy = y - m_dY;
    const double dz = z - m_dZ;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double CDot::DistanceXY(const CDot* other) const {
    ASSERT(other != nullptr);
    return std::hypot(other->m_dX - m_dX, other->m_dY - m_dY);
}

bool CDot::IsEqual(const CDot* other) const {
    return WithinXY(this, other, kExact);
}
bool CDot::IsNear(const CDot* other) const {
    return WithinXY(this, other, kNear);
}
bool CDot::IsEqual(const CDot* a, const CDot* b) {
    return WithinXY(a, b, kExact);
}
bool CDot::IsNear(const CDot* a, const CDot* b) {
    return WithinXY(a, b, kNear);
}

bool CDot::IsAt(double x, double y) const {
    return std::fabs(m_dX - x) <= kExact && std::fabs(m_dY - y) <= kExact;
}

bool CDot::IsOtherEnd(const CDot* other) const {
    return other != nullptr && other->GetOwnerKind() == -GetOwnerKind() &&
           other->GetOwnerIndex() == GetOwnerIndex();
}

double CDot::GetAngle(const CDot* to, int inRadians) const {
    ASSERT(to != nullptr);
    return GetAngle(to->m_dX, to->m_dY, inRadians);
}

double CDot::GetAngle(double x, double y, int inRadians) const {
    const double dx = x - m_dX;
    const double dy = y - m_dY;
    const double d = std::sqrt(dx * dx + dy * dy);
    double angle = 0.0;
    if (d >= 1e-5) {
        const double k = dx / d;
        if (k >= 0.99999) {
            angle = 0.0;
        } else if (k <= -0.99999) {
            angle = std::numbers::pi;
        } else if (dy >= 0.0) {
            angle = std::acos(k);
        } else {
            angle = 2.0 * std::numbers::pi - std::acos(k);
        }
    }
    return inRadians != 0 ? angle : angle * 180.0 / std::numbers::pi;
}

int CDot::GetTurn(const CDot* b, const CDot* c) const {
    ASSERT(b != nullptr && c != nullptr);
    const double cross = (b->m_dX - m_dX) * (c->m_dY - m_dY) - (c->m_dX - m_dX) * (b->m_dY - m_dY);
    // Short legs are scaled up below so that their cross product still clears the threshold; the
    // scale is at least 1, so a product clear of it unscaled keeps its side at any scale (most
    // turns of a chain: the chains' dots pass here several times each).
    if (cross > 1e-6) {
        return 0;
    }
    if (cross < -1e-6) {
        return 1;
    }
    // Legs well beyond the longest threshold need no root: the square alone tells, with a margin
    // far above rounding.
    auto squared = [](const CDot* p, const CDot* q) {
        const double dx = q->m_dX - p->m_dX;
        const double dy = q->m_dY - p->m_dY;
        const double dz = q->m_dZ - p->m_dZ;
        return dx * dx + dy * dy + dz * dz;
    };
    constexpr double kClearlyLong = 0.0100001;
    const bool bothLong = squared(this, b) >= kClearlyLong && squared(b, c) >= kClearlyLong;
    const double l1 = bothLong ? 1.0 : DistanceTo(b);
    const double l2 = bothLong ? 1.0 : b->DistanceTo(c);
    double k = 1.0;
    if (l1 < 0.001 || l2 < 0.001) {
        k = 1000.0;
    } else if (l1 < 0.01 || l2 < 0.01) {
        k = 100.0;
    } else if (l1 < 0.1 || l2 < 0.1) {
        k = 10.0;
    }
    const double v = k * k * cross;
    if (v > 1e-6) {
        return 0;
    }
    if (v < -1e-6) {
        return 1;
    }
    return -1;
}

void CDot::Move(double dx, double dy, double dz) {
    m_dX += dx;
    m_dY += dy;
    m_dZ += dz;
}

void CDot::RotateAbout(double cx, double cy, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double x = m_dX - cx;
    const double y = m_dY - cy;
    m_dX = x * c - y * s + cx;
    m_dY = x * s + y * c + cy;
}

void CDot::RotateAbout(const CDot* centre, double angle) {
    ASSERT(centre != nullptr);
    RotateAbout(centre->m_dX, centre->m_dY, angle);
}

void CDot::ScaleAbout(const CDot* centre, double factor) {
    ASSERT(centre != nullptr);
    m_dX = (1.0 - factor) * centre->m_dX + factor * m_dX;
    m_dY = (1.0 - factor) * centre->m_dY + factor * m_dY;
}

void CDot::Mirror(const CDot* a, const CDot* b) {
    ASSERT(a != nullptr && b != nullptr);
    // Turn the mirror line onto the horizontal through a, reflect y, turn back.
    const double theta = a->GetAngle(b, 1);
    CDot work(*this);
    work.RotateAbout(a, -theta);
    work.SetXYZ(work.m_dX, 2.0 * a->m_dY - work.m_dY, 0.0);
    work.RotateAbout(a, theta);
    CopyFrom(&work);
}

void CDot::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_dX << m_dY << m_dZ;
        return;
    }
    switch (ar.GetObjectSchema()) {
        case 1:
            ar >> m_dX >> m_dY >> m_dZ;
            break;
        case 2:
        case 3:
        case 4:
            // Accepted for older records; they carry nothing this dot reads.
            break;
        default:
            AfxThrowArchiveException(CArchiveException::badSchema);
    }
}

void EnsureDot(CDot*& dot) {
    if (dot == nullptr) {
        dot = new CDot();
    }
}

void DeleteDots(CDotArray& dots) {
    for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
        delete dots[i];
    }
    dots.RemoveAll();
}

void ReverseDots(CDotArray& dots) {
    for (INT_PTR i = 0, j = dots.GetSize() - 1; i < j; ++i, --j) {
        CDot* first = dots[i];
        dots[i] = dots[j];
        dots[j] = first;
    }
}

double CDot::Cross(const CDot* a, const CDot* b) const {
    return (a->m_dX - m_dX) * (b->m_dY - m_dY) - (a->m_dY - m_dY) * (b->m_dX - m_dX);
}

double CDot::Distance2D(const CDot* a) const {
    return std::hypot(a->m_dX - m_dX, a->m_dY - m_dY);
}

bool CDot::IsCollinear(const CDot* a, const CDot* b, double t) const {
    const double sum = Distance2D(a) + Distance2D(b);
    if (sum == 0.0) {
        return true;
    }
    return std::fabs(Cross(a, b)) <= t * sum;
}
