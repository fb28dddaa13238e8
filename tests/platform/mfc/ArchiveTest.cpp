/*
 * Pins down the byte layout of the archive and how it behaves on good and bad input. Small
 * serialisable classes are written through Stored, which returns the raw bytes; the tests compare
 * these with bytes spelled out by hand, or feed them to a Loader and check the objects that come
 * back. Classes and objects share one sequence of indices starting at 1, so the order of the
 * writes decides which reference tags are expected. Loaded objects belong to the test, and one
 * reached through several pointers must be freed just once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/mfc/Mfc.h"
#include "tests/support/TestSupport.h"

// The test classes live outside an unnamed namespace: the serial macros declare a
// friend operator at namespace scope.

// A point with a versioned record: schema 1 holds x and y, schema 2 adds z.
class CArcTestDot : public CObject {
    DECLARE_SERIAL(CArcTestDot)
public:
    // Needed for loading: the archive creates an empty object from the class name it read and then
    // calls Serialize on it.
    CArcTestDot() = default;
    CArcTestDot(double x, double y) : m_x(x), m_y(y) {}
    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar << m_x << m_y;
        } else {
            // The schema can be asked for once per object, so it is kept in a local. The class is
            // versionable, which means a record with another schema reaches this point and has to
            // be refused here.
            const UINT schema = ar.GetObjectSchema();
            if (schema != 1)
                AfxThrowArchiveException(CArchiveException::badSchema);
            ar >> m_x >> m_y;
        }
    }
    double m_x = 0;
    double m_y = 0;
};
IMPLEMENT_SERIAL(CArcTestDot, CObject, VERSIONABLE_SCHEMA | 1)

// A base whose loader reads the schema and hands it back for the subclass.
class CArcTestShape : public CObject {
    DECLARE_SERIAL(CArcTestShape)
public:
    CArcTestShape() = default;
    // Start and end may be the same dot, as they are after loading a record in which the second
    // was stored as a reference. The comparison keeps that dot from being deleted twice; null
    // pointers need no test.
    ~CArcTestShape() override {
        delete m_pStart;
        if (m_pEnd != m_pStart)
            delete m_pEnd;
    }
    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar << m_nType << m_strName;
            // A null pointer is written as the tag 0x0000, and a dot already in the archive as a
            // reference to its index, so both pointers can be stored without a check.
            ar.WriteObject(m_pStart);
            ar.WriteObject(m_pEnd);
        } else {
            const UINT schema = ar.GetObjectSchema();
            if (schema != 1)
                AfxThrowArchiveException(CArchiveException::badSchema);
            ar >> m_nType >> m_strName;
            // The cast relies on ReadObject throwing badClass for an object that is not of the
            // class passed in. The next line reads through the typed operator instead, so both
            // ways of loading a pointer are exercised.
            m_pStart = static_cast<CArcTestDot*>(ar.ReadObject(RUNTIME_CLASS(CArcTestDot)));
            ar >> m_pEnd;
            // Asking for the schema used it up, so without this call a subclass would get
            // (UINT)-1. It comes last, after the nested dots have been read with schemas of their
            // own.
            ar.SetObjectSchema(schema);
        }
    }
    int m_nType = 0;
    CString m_strName;
    CArcTestDot* m_pStart = nullptr;
    CArcTestDot* m_pEnd = nullptr;
};
IMPLEMENT_SERIAL(CArcTestShape, CObject, VERSIONABLE_SCHEMA | 1)

// Records its base as CObject, as the entities do: a kind test against the
// intermediate class answers false.
class CArcTestLine : public CArcTestShape {
    DECLARE_SERIAL(CArcTestLine)
public:
    void Serialize(CArchive& ar) override {
        CArcTestShape::Serialize(ar);
        if (ar.IsStoring()) {
            ar << m_fWidth;
        } else {
            // Must follow the base call, which sets the schema again as its last step. The value
            // is kept so that a test can see that it arrived.
            m_nSchemaSeen = ar.GetObjectSchema();
            ar >> m_fWidth;
        }
    }
    float m_fWidth = 0;
    UINT m_nSchemaSeen = 0;
};
IMPLEMENT_SERIAL(CArcTestLine, CObject, VERSIONABLE_SCHEMA | 1)

// Not versionable: only schema 3 loads.
class CArcTestFixed : public CObject {
    DECLARE_SERIAL(CArcTestFixed)
public:
    // No schema check is needed here: without VERSIONABLE_SCHEMA the archive itself refuses a
    // record whose schema is not 3 before this loader runs.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << m_n;
        } else {
            ar >> m_n;
        }
    }
    int m_n = 0;
};
IMPLEMENT_SERIAL(CArcTestFixed, CObject, 3)

class CArcTestDynamic : public CObject {
    // Can be created by name but has no serial support, which gives the tests a class that is
    // known and yet cannot be loaded.
    DECLARE_DYNCREATE(CArcTestDynamic)
};
IMPLEMENT_DYNCREATE(CArcTestDynamic, CObject)

namespace {

// Takes ints so that values such as 0xFF can be listed without a cast; each is cut to its low
// byte.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int value : values)
        bytes.push_back(static_cast<BYTE>(value));
    return bytes;
}

void Append(std::vector<BYTE>& to, const std::vector<BYTE>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Adds the characters alone, with neither a length nor a terminator. Callers write the length as a
// WORD in front, as the record of a new class has it.
void AppendText(std::vector<BYTE>& to, const std::string& text) {
    to.insert(to.end(), text.begin(), text.end());
}

// Runs fill on a storing archive over a memory file and returns what was written. Close has to
// come before GetBytes, because the archive buffers its output and the last bytes would otherwise
// be missing from the file.
template <typename Fill>
std::vector<BYTE> Stored(Fill fill) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    fill(ar);
    ar.Close();
    return file.GetBytes();
}

// The archive and the file it reads from, kept together.
struct Loader {
    explicit Loader(const std::vector<BYTE>& bytes)
        : file(bytes.data(), static_cast<UINT>(bytes.size())), ar(&file, CArchive::load) {}
    // Declared before the archive because members are built in this order and the archive is given
    // the file's address. On destruction the archive goes first, while its file still exists.
    CMemFile file;
    CArchive ar;
};

// The bytes of one stored CArcTestDot record with a new-class tag.
std::vector<BYTE> NewDotClass() {
    // The tag 0xFFFF announces a new class, followed by schema 1 and the name length 11 as WORDs.
    // The object's own data comes right after the name, and callers append it.
    std::vector<BYTE> bytes = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00});
    AppendText(bytes, "CArcTestDot");
    return bytes;
}

}  // namespace

// The doubles are stored as little-endian IEEE 754: 1.0 is 0x3FF0000000000000, so the six zero
// bytes come first and 0xF0 0x3F last.
TEST(CArchiveLayout, OneStoredObjectByteExact) {
    CArcTestDot dot(1.0, -2.0);
    const std::vector<BYTE> stored = Stored([&](CArchive& ar) { ar << &dot; });
    std::vector<BYTE> expected = NewDotClass();
    Append(expected, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));  // 1.0
    Append(expected, Bytes({0, 0, 0, 0, 0, 0, 0x00, 0xC0}));  // -2.0
    EXPECT_EQ(stored, expected);
}

TEST(CArchiveLayout, TagsForNullClassReferenceAndObjectReference) {
    CArcTestDot first(0, 0), second(0, 0);
    const std::vector<BYTE> stored = Stored([&](CArchive& ar) {
        ar << static_cast<CObject*>(nullptr);  // null
        ar << &first;                          // class gets index 1, the object 2
        ar << &second;                         // known class: 0x8001, object 3
        ar << &first;                          // reference to object 2
        ar << &second;                         // reference to object 3
    });
    std::vector<BYTE> expected = Bytes({0x00, 0x00});
    Append(expected, NewDotClass());
    // The two coordinates of a dot at (0, 0) are sixteen zero bytes. The second dot repeats them,
    // since only its class is replaced by a reference and its data is still written in full.
    Append(expected, std::vector<BYTE>(16, 0));
    Append(expected, Bytes({0x01, 0x80}));
    Append(expected, std::vector<BYTE>(16, 0));
    Append(expected, Bytes({0x02, 0x00, 0x03, 0x00}));
    EXPECT_EQ(stored, expected);
}

// The values are chosen so that a wrong width or byte order shows: 0x1234 becomes 34 12, the int
// -2 takes four bytes, and 1.5f is 0x3FC00000, stored as 00 00 C0 3F. The bool takes one byte,
// which brings the total to 26.
TEST(CArchiveLayout, ScalarsAreLittleEndian) {
    const std::vector<BYTE> stored = Stored([](CArchive& ar) {
        ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234) << static_cast<DWORD>(0x89ABCDEF) << -2
           << 1.5f << true << static_cast<LONGLONG>(-1) << static_cast<short>(-3);
    });
    EXPECT_EQ(stored, Bytes({0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                             0xC0, 0x3F, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF}));

    Loader loader(stored);
    BYTE b;
    WORD w;
    DWORD d;
    int i;
    float f;
    bool flag;
    LONGLONG ll;
    short s;
    loader.ar >> b >> w >> d >> i >> f >> flag >> ll >> s;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0x89ABCDEFu);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ll, -1);
    EXPECT_EQ(s, -3);
    // All 26 bytes have been consumed, so even a single byte more must throw instead of yielding a
    // stale value.
    EXPECT_THROW(loader.ar >> b, CArchiveException);
}

// Lengths below 255 take one byte. From there 0xFF is followed by a WORD, and from 0xFFFE on by
// 0xFFFF and a DWORD: 70000 is 0x11170, hence 70 11 01 00. The cases sit on both sides of each
// switch, where an off-by-one would show.
TEST(CArchiveLayout, StringLengthPrefixes) {
    struct Case {
        int length;
        std::vector<BYTE> prefix;
    };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
        // 0xFFFE as a WORD would read as the Unicode marker, so it takes the DWORD form.
        {0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        const CString text(std::string(static_cast<std::size_t>(c.length), 'q'));
        const std::vector<BYTE> stored = Stored([&](CArchive& ar) { ar << text; });
        ASSERT_EQ(stored.size(), c.prefix.size() + static_cast<std::size_t>(c.length)) << c.length;
        EXPECT_EQ(
            std::vector<BYTE>(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(c.prefix.size())),
            c.prefix)
            << c.length;
        Loader loader(stored);
        CString loaded;
        loader.ar >> loaded;
        EXPECT_EQ(loaded, text) << c.length;
    }
}

// The stored length counts bytes, not characters: two characters of three UTF-8 bytes each give
// the prefix 6. In the Unicode form the 2 counts 16-bit units, here 0x4E2D and 0x6587, each with
// its low byte first.
TEST(CArchiveLayout, StringsAreUtf8AndUnicodeMarkedStringsLoad) {
    const CString chinese("中文");
    EXPECT_EQ(Stored([&](CArchive& ar) { ar << chinese; }),
              Bytes({0x06, 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}));
    // A string stored by a Unicode build: 0xFF 0xFFFE, then the length in UTF-16 units.
    Loader loader(Bytes({0xFF, 0xFE, 0xFF, 0x02, 0x2D, 0x4E, 0x87, 0x65}));
    CString loaded;
    loader.ar >> loaded;
    EXPECT_EQ(loaded, chinese);
}

// Covers a shared pointer, a null pointer and a repeated object in one stream. The stack objects
// own their dots through the base destructor, so the dots made with new here need no delete.
TEST(CArchiveRoundTrip, SmallObjectGraph) {
    CArcTestLine line;
    line.m_nType = 7;
    line.m_strName = "edge";
    line.m_fWidth = 0.25f;
    line.m_pStart = new CArcTestDot(1, 2);
    line.m_pEnd = line.m_pStart;  // shared: written once
    CArcTestShape shape;
    shape.m_pStart = new CArcTestDot(3, 4);
    shape.m_pEnd = nullptr;

    const std::vector<BYTE> stored =
        Stored([&](CArchive& ar) { ar << &line << &shape << static_cast<CObject*>(nullptr) << &line; });

    Loader loader(stored);
    CObject* first = nullptr;
    CObject* second = nullptr;
    CObject* third = nullptr;
    CObject* fourth = nullptr;
    loader.ar >> first >> second >> third >> fourth;
    // Ownership is taken before the first assertion, so a failing ASSERT leaks nothing. Only two
    // pointers are owned: the third is null and the fourth is expected to be the first again.
    std::unique_ptr<CObject> ownFirst(first), ownSecond(second);

    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->IsKindOf(RUNTIME_CLASS(CArcTestLine)));
    auto* loadedLine = static_cast<CArcTestLine*>(first);
    EXPECT_EQ(loadedLine->m_nType, 7);
    EXPECT_EQ(loadedLine->m_strName, "edge");
    EXPECT_EQ(loadedLine->m_fWidth, 0.25f);
    EXPECT_EQ(loadedLine->m_nSchemaSeen, 1u);  // handed back by the base loader
    ASSERT_NE(loadedLine->m_pStart, nullptr);
    EXPECT_EQ(loadedLine->m_pStart, loadedLine->m_pEnd);
    EXPECT_EQ(loadedLine->m_pStart->m_x, 1);
    EXPECT_EQ(loadedLine->m_pStart->m_y, 2);

    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetRuntimeClass(), RUNTIME_CLASS(CArcTestShape));
    auto* loadedShape = static_cast<CArcTestShape*>(second);
    ASSERT_NE(loadedShape->m_pStart, nullptr);
    EXPECT_EQ(loadedShape->m_pStart->m_x, 3);
    EXPECT_EQ(loadedShape->m_pEnd, nullptr);

    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(fourth, first);  // the back-reference is the same object
}

// The count 0x8005 is just large enough: the dot class has index 1 and the dots run from 2 to
// 0x8006, so the references made at the end need the long form.
TEST(CArchiveRoundTrip, BigIndicesUseTheLongForms) {
    // Enough objects that indices pass 0x7FFF: references then take 0x7FFF and a DWORD.
    const int count = 0x8005;
    std::vector<CArcTestDot> dots(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        dots[static_cast<std::size_t>(i)].m_x = i;
    CArcTestFixed fixed;
    fixed.m_n = 9;
    const std::vector<BYTE> stored = Stored([&](CArchive& ar) {
        for (const CArcTestDot& dot : dots)
            ar << &dot;
        // The last dot and the second mention of fixed become object references, while the first
        // mention brings a new class. One write thus gives a long reference on each side of a
        // class record.
        ar << &dots.back() << &fixed << &fixed;
    });
    // The last dot has index 1 + count; a new class after it gets 2 + count and the
    // object 3 + count.
    std::vector<BYTE> tail = Bytes({0xFF, 0x7F, 0x06, 0x80, 0x00, 0x00});  // object reference 0x8006
    Append(tail, Bytes({0xFF, 0xFF, 0x03, 0x00, 0x0D, 0x00}));
    AppendText(tail, "CArcTestFixed");
    Append(tail, Bytes({0x09, 0x00, 0x00, 0x00}));
    Append(tail, Bytes({0xFF, 0x7F, 0x08, 0x80, 0x00, 0x00}));  // object reference 0x8008
    ASSERT_GT(stored.size(), tail.size());
    // Only the end of the stream is compared, as everything before it is the run of dots in the
    // short forms.
    EXPECT_EQ(std::vector<BYTE>(stored.end() - static_cast<std::ptrdiff_t>(tail.size()), stored.end()), tail);

    Loader loader(stored);
    std::vector<std::unique_ptr<CObject>> loaded;
    for (int i = 0; i < count; ++i) {
        CArcTestDot* dot = nullptr;
        loader.ar >> dot;
        loaded.emplace_back(dot);
        ASSERT_EQ(dot->m_x, i);
    }
    CObject* again = nullptr;
    CObject* fixedLoaded = nullptr;
    CObject* fixedAgain = nullptr;
    loader.ar >> again >> fixedLoaded >> fixedAgain;
    loaded.emplace_back(fixedLoaded);
    // The reference must give back the very dot loaded last. It is not added to the owners,
    // because that dot is already held there.
    EXPECT_EQ(again, loaded[count - 1].get());
    EXPECT_EQ(fixedAgain, fixedLoaded);
    EXPECT_EQ(static_cast<CArcTestFixed*>(fixedLoaded)->m_n, 9);

    // A class stored after index 0x7FFF is referenced with 0x7FFF and 0x80000000 | index.
    std::vector<CArcTestFixed> fixedMany(2);
    const std::vector<BYTE> classStored = Stored([&](CArchive& ar) {
        for (const CArcTestDot& dot : dots)
            ar << &dot;
        for (const CArcTestFixed& f : fixedMany)
            ar << &f;
    });
    // The class has index 0x8007, so the second object is written as 0x7FFF and the DWORD
    // 0x80008007, low byte first. Its four zero bytes of data complete the ten bytes compared
    // below.
    const std::vector<BYTE> classTail = Bytes({0xFF, 0x7F, 0x07, 0x80, 0x00, 0x80, 0, 0, 0, 0});
    EXPECT_EQ(std::vector<BYTE>(classStored.end() - 10, classStored.end()), classTail);
    Loader classLoader(classStored);
    for (int i = 0; i < count + 2; ++i) {
        CObject* object = nullptr;
        classLoader.ar >> object;
        loaded.emplace_back(object);
    }
    EXPECT_EQ(loaded.back()->GetRuntimeClass(), RUNTIME_CLASS(CArcTestFixed));
}

// Each case is a hand-made stream that goes wrong in one place, together with the cause expected
// for it. The records are otherwise complete, so that a wrong schema or class is not hidden by an
// early end of the data.
TEST(CArchiveErrors, BadSchemaBadClassAndBadIndex) {
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        const CRuntimeClass* requested;
        int cause;
    };
    std::vector<BYTE> dotSchema2 = Bytes({0xFF, 0xFF, 0x02, 0x00, 0x0B, 0x00});
    AppendText(dotSchema2, "CArcTestDot");
    Append(dotSchema2, std::vector<BYTE>(16, 0));
    std::vector<BYTE> fixedSchema2 = Bytes({0xFF, 0xFF, 0x02, 0x00, 0x0D, 0x00});
    AppendText(fixedSchema2, "CArcTestFixed");
    Append(fixedSchema2, Bytes({0, 0, 0, 0}));
    std::vector<BYTE> unknown = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00});
    AppendText(unknown, "CNoSuch");
    std::vector<BYTE> dynamicOnly = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00});
    AppendText(dynamicOnly, "CArcTestDynamic");
    std::vector<BYTE> dot = NewDotClass();
    Append(dot, std::vector<BYTE>(16, 0));
    // Nine bytes hold the whole first coordinate and one byte of the second, so the data ends in
    // the middle of a value.
    std::vector<BYTE> truncated = NewDotClass();
    Append(truncated, std::vector<BYTE>(9, 0));

    const Case cases[] = {
        // The versionable dot's own loader refuses schema 2.
        {"loader refuses schema", dotSchema2, nullptr, CArchiveException::badSchema},
        // A class without VERSIONABLE_SCHEMA accepts only its own schema.
        {"fixed schema differs", fixedSchema2, nullptr, CArchiveException::badSchema},
        {"unknown class name", unknown, nullptr, CArchiveException::badClass},
        {"class not serialisable", dynamicOnly, nullptr, CArchiveException::badClass},
        {"not of the requested class", dot, RUNTIME_CLASS(CArcTestShape), CArchiveException::badClass},
        {"object reference past the map", Bytes({0x05, 0x00}), nullptr, CArchiveException::badIndex},
        {"class reference past the map", Bytes({0x03, 0x80}), nullptr, CArchiveException::badIndex},
        {"truncated record", truncated, nullptr, CArchiveException::endOfFile},
        {"empty archive", {}, nullptr, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        Loader loader(c.bytes);
        try {
            // A null request puts no demand on the class, which leaves the stream itself as the
            // only source of the error. The delete frees the object if a load succeeds against
            // expectation.
            delete loader.ar.ReadObject(c.requested);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name << ": " << e.what();
        }
    }
}

// The causes name what the archive can do, not what was tried: reading from a storing archive
// gives writeOnly, and writing into a loading one gives readOnly.
TEST(CArchiveErrors, WrongDirection) {
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    int value = 0;
    try {
        storing >> value;
        ADD_FAILURE() << "read from a storing archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    Loader loader(Bytes({1, 0, 0, 0}));
    try {
        loader.ar << 5;
        ADD_FAILURE() << "wrote into a loading archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

// A schema set by hand is handed out once and then gone, like one read from a record. The object
// read at the end has to get its own schema 1 nonetheless, as its loader would otherwise throw
// badSchema.
TEST(CArchiveSchema, GetObjectSchemaAnswersOnce) {
    CArcTestDot dot(5, 6);
    const std::vector<BYTE> stored = Stored([&](CArchive& ar) { ar << &dot; });
    Loader loader(stored);
    EXPECT_EQ(loader.ar.GetObjectSchema(), static_cast<UINT>(-1));  // outside any object
    loader.ar.SetObjectSchema(4);
    EXPECT_EQ(loader.ar.GetObjectSchema(), 4u);
    EXPECT_EQ(loader.ar.GetObjectSchema(), static_cast<UINT>(-1));
    std::unique_ptr<CObject> object(loader.ar.ReadObject(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(static_cast<CArcTestDot*>(object.get())->m_y, 6);
}

TEST(CArchiveFile, RoundTripThroughADiskFileAndCollections) {
    const std::string path = (ruviri::test::ProgramFolder() / "archive.bin").string();
    // The array holds plain pointers and does not delete them, so stack objects can be added. The
    // dot a goes in twice to show that sharing survives the trip through the file.
    CObArray dots;
    CArcTestDot a(1, 1), b(2, 2);
    dots.Add(&a);
    dots.Add(&b);
    dots.Add(&a);
    CStringArray names;
    names.Add("one");
    names.Add("zwei");
    CArray<double, double> values;
    values.Add(0.5);
    values.Add(-8);
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store, 128);  // a small buffer so it is written out in pieces
        dots.Serialize(ar);
        names.Serialize(ar);
        values.Serialize(ar);
        // Each string takes 32 bytes, a length byte and 31 characters, so the hundred make 3200
        // bytes and cross the 128-byte buffer many times.
        for (int i = 0; i < 100; ++i)
            ar << CString("padding to pass the buffer size");
        // The archive is closed first so that its buffer still reaches the open file. Both are
        // closed before the file is opened again for reading.
        ar.Close();
        file.Close();
    }
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load, 128);
    CObArray loadedDots;
    CStringArray loadedNames;
    CArray<double, double> loadedValues;
    loadedDots.Serialize(ar);
    loadedNames.Serialize(ar);
    loadedValues.Serialize(ar);
    ASSERT_EQ(loadedDots.GetSize(), 3);
    EXPECT_EQ(loadedDots[0], loadedDots[2]);
    EXPECT_EQ(static_cast<CArcTestDot*>(loadedDots[1])->m_x, 2);
    ASSERT_EQ(loadedNames.GetSize(), 2);
    EXPECT_EQ(loadedNames[1], "zwei");
    ASSERT_EQ(loadedValues.GetSize(), 2);
    EXPECT_EQ(loadedValues[1], -8);
    CString padding;
    for (int i = 0; i < 100; ++i)
        ar >> padding;
    // Checking the last string is enough to notice a slip: a byte lost or doubled at a buffer edge
    // would shift every later read.
    EXPECT_EQ(padding, "padding to pass the buffer size");
    // Elements 0 and 2 are the same object, so only two deletes are due for three entries.
    delete loadedDots[0];
    delete loadedDots[1];
}

namespace {

// An archive of arrays nested depth levels deep: each array holds the next, the innermost none.
std::vector<BYTE> NestedArrays(int depth) {
    // Schema 0 and the name CObArray open the outermost array and make its class number 1. For
    // depth 3 the loop adds two levels, each a count of 1 and the class reference 0x8001, and the
    // final zero count closes the innermost array.
    std::vector<BYTE> bytes = Bytes({0xFF, 0xFF, 0x00, 0x00, 0x08, 0x00});
    AppendText(bytes, "CObArray");
    for (int level = 1; level < depth; ++level)
        Append(bytes, Bytes({0x01, 0x00, 0x01, 0x80}));  // one element: an array of class 1
    Append(bytes, Bytes({0x00, 0x00}));
    return bytes;
}

// Walks down in a loop, because recursion would use stack for each level. The inner pointer is
// fetched before the outer array is deleted, which frees the array but not its elements. Each
// array is taken to hold at most one element, as NestedArrays builds them.
void DeleteNested(CObject* array) {
    while (array) {
        auto* outer = static_cast<CObArray*>(array);
        array = outer->IsEmpty() ? nullptr : outer->GetAt(0);
        delete outer;
    }
}

}  // namespace

TEST(CArchiveLimits, NestingPastTheLimitIsRefusedNotOverflowingTheStack) {
    {
        Loader loader(NestedArrays(CArchive::kMaxLoadDepth));
        CObject* loaded = nullptr;
        ASSERT_NO_THROW(loader.ar >> loaded);
        int depth = 0;
        // Counts the levels by following the first elements, so a load that silently cut the
        // nesting short would be noticed.
        for (CObject* a = loaded; a;
             a = static_cast<CObArray*>(a)->IsEmpty() ? nullptr : static_cast<CObArray*>(a)->GetAt(0))
            ++depth;
        EXPECT_EQ(depth, CArchive::kMaxLoadDepth);
        DeleteNested(loaded);
    }
    // One level past the limit fixes the exact boundary; the second depth stands for input far
    // beyond it.
    for (int depth : {CArchive::kMaxLoadDepth + 1, 100000}) {
        Loader loader(NestedArrays(depth));
        CObject* loaded = nullptr;
        try {
            loader.ar >> loaded;
            ADD_FAILURE() << depth << " levels loaded";
            DeleteNested(loaded);
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericException) << depth;
            // The cause is a general one, so the message is searched as well to make sure that the
            // nesting was the reason.
            EXPECT_NE(std::string(e.what()).find("nested"), std::string::npos) << e.what();
        }
    }
}

// Objects can be entered in the map without being written. Both sides have to make the same
// MapObject calls in the same order, or every later index would mean something else.
TEST(CArchiveReferences, MappingNullTakesNoIndexInEitherDirection) {
    CArcTestDot dot(7, 8);
    CArcTestDot mapped(1, 1);
    const std::vector<BYTE> stored = Stored([&](CArchive& ar) {
        ar.MapObject(nullptr);
        ar.MapObject(&mapped);          // index 1
        ar << &dot << &dot << &mapped;  // class 2, object 3, then references 3 and 1
    });
    std::vector<BYTE> expected = NewDotClass();
    Append(expected, Bytes({0, 0, 0, 0, 0, 0, 0x1C, 0x40, 0, 0, 0, 0, 0, 0, 0x20, 0x40}));
    Append(expected, Bytes({0x03, 0x00, 0x01, 0x00}));
    EXPECT_EQ(stored, expected);

    Loader loader(stored);
    CArcTestDot mappedHere;
    loader.ar.MapObject(nullptr);
    loader.ar.MapObject(&mappedHere);
    CObject* first = nullptr;
    CObject* again = nullptr;
    CObject* premapped = nullptr;
    loader.ar >> first >> again >> premapped;
    std::unique_ptr<CObject> own(first);
    EXPECT_EQ(again, first);
    // The reference 1 leads to the loader's own stack object, which was never in the stream. It
    // must therefore not be deleted, and only first is owned.
    EXPECT_EQ(premapped, &mappedHere);
    EXPECT_EQ(static_cast<CArcTestDot*>(first)->m_y, 8);
}

// A count below 0xFFFF is a plain WORD. Otherwise 0xFFFF leads to a DWORD, and 0xFFFFFFFF there
// leads to eight more bytes. Unlike a string length, 0xFFFE still fits the short form, as counts
// have no Unicode marker.
TEST(CArchiveLayout, CountsTakeTheWordDwordAndSixtyFourBitForms) {
    struct Case {
        DWORD_PTR count;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {0, Bytes({0x00, 0x00})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0xFFFFFFFE, Bytes({0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF})},
        {0xFFFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        {DWORD_PTR{1} << 32, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x01, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stored([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
        Loader loader(c.bytes);
        EXPECT_EQ(loader.ar.ReadCount(), c.count);
        // Nothing may be left over: a reader that took the right value from too few bytes would
        // spoil whatever follows.
        EXPECT_TRUE(loader.ar.IsBufferEmpty()) << c.count;
    }
    // A small count in the 64-bit form, as a 64-bit MFC program may write it.
    Loader loader(
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(loader.ar.ReadCount(), 2u);
}

TEST(CArchiveLayout, GbkStringsFromAnOlderInstallationLoadAsUtf8) {
    // "中文" in GBK, as a string and as a text line.
    Loader loader(Bytes({0x04, 0xD6, 0xD0, 0xCE, 0xC4, 0xD6, 0xD0, 0xCE, 0xC4, 0x0D, 0x0A}));
    CString name;
    loader.ar >> name;
    EXPECT_EQ(name, CString("中文"));
    CString line;
    // The line has no length in front and ends at 0D 0A, which is not part of the text returned.
    ASSERT_TRUE(loader.ar.ReadString(line));
    EXPECT_EQ(line, CString("中文"));
    // UTF-8 stays as it is, and is what the archive writes.
    const std::vector<BYTE> utf8 = Stored([](CArchive& ar) { ar << CString("中文"); });
    Loader again(utf8);
    again.ar >> name;
    EXPECT_EQ(name, CString("中文"));
}

// The time needs more than 32 bits, so a four-byte field would lose its top digit. Points and
// sizes are two 32-bit values, and the rectangle is left, top, right, bottom, with 300 stored as
// 2C 01 00 00.
TEST(CArchiveLayout, ValueTypesInMfcLayout) {
    const CTime time(static_cast<std::time_t>(0x123456789LL));
    const CPoint point(1, -2);
    const CSize size(3, 70000);
    const CRect rect(-1, 2, 300, 4);
    const std::vector<BYTE> stored = Stored([&](CArchive& ar) { ar << time << point << size << rect; });
    std::vector<BYTE> expected = Bytes({0x89, 0x67, 0x45, 0x23, 0x01, 0x00, 0x00, 0x00});
    Append(expected, Bytes({0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    Append(expected, Bytes({0x03, 0, 0, 0, 0x70, 0x11, 0x01, 0x00}));
    Append(expected, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0x2C, 0x01, 0, 0, 0x04, 0, 0, 0}));
    EXPECT_EQ(stored, expected);

    Loader loader(stored);
    CTime loadedTime;
    CPoint loadedPoint;
    CSize loadedSize;
    CRect loadedRect;
    POINT plainPoint{};
    loader.ar >> loadedTime >> loadedPoint >> loadedSize >> loadedRect;
    EXPECT_EQ(loadedTime, time);
    EXPECT_EQ(loadedPoint, point);
    EXPECT_EQ(loadedSize, size);
    EXPECT_EQ(loadedRect, rect);
    // A plain POINT can be read as well; with the data used up, it must throw.
    EXPECT_THROW(loader.ar >> plainPoint, CArchiveException);
}

TEST(CTypedPtrArraySerialize, LoadingRefusesElementsOfAnotherClass) {
    using CDotList = CTypedPtrArray<CObArray, CArcTestDot*>;
    CArcTestDot dot(1, 2);
    CArcTestFixed fixed;
    // An untyped array can hold any object and writes the form the typed array reads: a count
    // followed by the elements, with no class tag for the array itself. This is how a wrong
    // element gets into the stream.
    CObArray mixed;
    mixed.Add(&dot);
    mixed.Add(nullptr);
    mixed.Add(&dot);
    const std::vector<BYTE> good = Stored([&](CArchive& ar) { mixed.Serialize(ar); });
    {
        Loader loader(good);
        CDotList dots;
        dots.Serialize(loader.ar);
        ASSERT_EQ(dots.GetSize(), 3);
        EXPECT_EQ(dots[1], nullptr);
        EXPECT_EQ(dots[0], dots[2]);
        EXPECT_EQ(dots[0]->m_y, 2);
        delete dots[0];
    }
    mixed.Add(&fixed);
    const std::vector<BYTE> bad = Stored([&](CArchive& ar) { mixed.Serialize(ar); });
    {
        Loader loader(bad);
        CDotList dots;
        try {
            dots.Serialize(loader.ar);
            ADD_FAILURE() << "a CArcTestFixed loaded as a dot";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badClass);
        }
        // The array frees what it had read and is left empty, so its owner frees nothing twice;
        // the refused object is gone too (the sanitized run's leak check sees any left over).
        EXPECT_EQ(dots.GetSize(), 0);
    }
    // A reference to an object of another class, read before, is refused and not taken over.
    const std::vector<BYTE> reference = Stored([&](CArchive& ar) {
        // The object is stored as class 1 and object 2, so the array after it is only the count 1
        // and the reference 2. If the failing load deleted that object, the owner below would free
        // it again.
        ar << &fixed;
        CObArray again;
        again.Add(&fixed);
        again.Serialize(ar);
    });
    {
        Loader loader(reference);
        CObject* first = nullptr;
        loader.ar >> first;
        std::unique_ptr<CObject> own(first);
        CDotList dots;
        EXPECT_THROW(dots.Serialize(loader.ar), CArchiveException);
        EXPECT_EQ(dots.GetSize(), 0);
    }
    // A failed load frees only the elements it created: one that refers back to an object read
    // before the array stays with that object's owner.
    CArcTestDot other(3, 4);
    const std::vector<BYTE> partly = Stored([&](CArchive& ar) {
        // The dot is object 2. In the array, other is a new object, the second element refers back
        // to 2, and fixed causes the refusal, so one created and one borrowed element precede the
        // failure.
        ar << &dot;
        CObArray elements;
        elements.Add(&other);
        elements.Add(&dot);
        elements.Add(&fixed);
        elements.Serialize(ar);
    });
    {
        Loader loader(partly);
        CObject* first = nullptr;
        loader.ar >> first;
        std::unique_ptr<CObject> own(first);
        CDotList dots;
        EXPECT_THROW(dots.Serialize(loader.ar), CArchiveException);
        EXPECT_EQ(dots.GetSize(), 0);
        // Reading the dot after the failed load shows that it is still alive.
        EXPECT_EQ(static_cast<CArcTestDot*>(own.get())->m_y, 2);
    }
    // The test is the C++ type's: a class that records CObject as its base still loads into an
    // array of its C++ base.
    CArcTestLine line;
    CObArray lines;
    lines.Add(&line);
    const std::vector<BYTE> lineBytes = Stored([&](CArchive& ar) { lines.Serialize(ar); });
    Loader loader(lineBytes);
    CTypedPtrArray<CObArray, CArcTestShape*> shapes;
    shapes.Serialize(loader.ar);
    ASSERT_EQ(shapes.GetSize(), 1);
    EXPECT_EQ(shapes[0]->GetRuntimeClass(), RUNTIME_CLASS(CArcTestLine));
    delete shapes[0];
}

// IsKindOf follows the base named in the macro, not the C++ inheritance, so code that tests kinds
// can get a different answer from a C++ cast.
TEST(CRuntimeClassTest, KindCreationByNameAndBaseAsRecorded) {
    CArcTestLine line;
    EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CArcTestLine)));
    EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CObject)));
    // The macro named CObject as the base, so the intermediate class is not found.
    EXPECT_FALSE(line.IsKindOf(RUNTIME_CLASS(CArcTestShape)));
    EXPECT_STREQ(line.GetRuntimeClass()->m_lpszClassName, "CArcTestLine");
    EXPECT_TRUE(line.IsSerializable());
    EXPECT_FALSE(CArcTestDynamic().IsSerializable());

    EXPECT_EQ(CRuntimeClass::FromName("CArcTestDot"), RUNTIME_CLASS(CArcTestDot));
    EXPECT_EQ(CRuntimeClass::FromName("CObArray"), RUNTIME_CLASS(CObArray));
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuch"), nullptr);
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CArcTestDynamic"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetRuntimeClass(), RUNTIME_CLASS(CArcTestDynamic));
    // CObject has no support for dynamic creation, so asking its class for an object gives null.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(CDumpContextTest, DumpsToAFile) {
    CMemFile file;
    CDumpContext dc(&file);
    CArcTestDot dot;
    dc << "n=" << 3 << " x=" << 1.5 << " ";
    dc << &dot;
    const std::vector<BYTE>& bytes = file.GetBytes();
    const std::string text(bytes.begin(), bytes.end());
    // Only the beginning is compared, because the text after the dollar sign is the object's
    // address and differs between runs.
    EXPECT_EQ(text.rfind("n=3 x=1.5 a CArcTestDot at $", 0), 0u) << text;
}
