/*
 * Holds a hatching pattern as nested lists: subpatterns own lines, and lines own strokes. Callers
 * build it from the outside in, passing the index returned by one add call to the next, and read
 * it back through the same indices. Colours are shared pointers that the session has to know, so
 * they are registered when they enter and checked when they are read from a document. Store and
 * Load walk the same nesting and have to agree field by field.
 */
#include "ozn/model/hatching/OzmHatchingPattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

constexpr double PI = std::numbers::pi;
// The tolerance is absolute, so it narrows to exact equality for large values: near 10000,
// adjacent doubles are already about 1.8e-12 apart.
constexpr double ZERO_TOL = 1e-12;

bool st_IsNear(double a, double b) { return std::abs(a - b) < ZERO_TOL; }

template <class T, class IsSame>
bool st_AreSame(const std::vector<T>& a, const std::vector<T>& b, IsSame fnIsSame) {
    // With both end iterators given, lists of different length compare unequal instead of being
    // read past the end. Order counts too.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), fnIsSame);
}

template <class T>
std::int32_t st_Count(const std::vector<T>& zItems) {
    return static_cast<std::int32_t>(zItems.size());
}

const OzmMaterialColor* st_ReadColor(OzmArchive& ar) {
    // In a document the stored index may stand for anything that the archive has mapped.
    const auto* pzColor = static_cast<const OzmMaterialColor*>(ar.ReadVoidPtr());
    // An id of 0 marks a pointer that the session does not know as a colour. Null passes as "no
    // colour", and an undo archive is not checked.
    if (pzColor && !ar.IsUndoing() && ar.GetModelSession()->GetMaterialColorId(pzColor) == 0) {
        ar.Fail(OzmArchiveException::badIndex);
    }
    return pzColor;
}

/// A colour that the session has not handed out becomes known to it, since a save names only the colours that the
/// session knows. Colours are shared by all sessions, so the pointer stays the same.
const OzmMaterialColor* st_KnownColor(const OzmMaterialColor* pzColor, OzmModelSession* pzSession) {
    // Without a session there is nothing to register with, so the colour passes through unchanged.
    if (!pzColor || !pzSession || pzSession->GetMaterialColorId(pzColor) != 0) return pzColor;
    return pzSession->GetMaterialColorInstanceFor(pzColor->GetDefinition());
}

/// The older format holds colours only when the caller has stored the session's colours ahead of the objects; a
/// colour that it cannot name is left out, as it is from property values.
const OzmMaterialColor* st_StoredColor(OzmArchive& ar, const OzmMaterialColor* pzColor) {
    // Only format version 1 drops a colour here, and null is then written in its place, so the
    // field itself is still present for the reader.
    if (pzColor && ar.GetOznLibVersion() == 1 && ar.GetVoidIndex(pzColor) == 0) return nullptr;
    return pzColor;
}

}  // namespace

OzmHatchingPattern::~OzmHatchingPattern() noexcept = default;

// Sets the identity only; subpatterns that are already there stay.
void OzmHatchingPattern::Init(std::int32_t iId, const std::string& strName) {
    m_iId = iId;
    m_strName = strName;
}

// The handler has no return statement, so RethrowLogged must not come back: running off the end of
// a handler like this one is undefined behaviour in a function that returns a value. The same
// holds for the other accessors.
double OzmHatchingPattern::GetSubpatternAngle(std::int32_t iSubpattern) const try {
    return CheckedAt(m_zSubpatterns, iSubpattern).dAngle;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetSubpatternAngle");
}

double OzmHatchingPattern::GetSubpatternPitch(std::int32_t iSubpattern) const try {
    return CheckedAt(m_zSubpatterns, iSubpattern).dPitch;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetSubpatternPitch");
}

double OzmHatchingPattern::GetSubpatternOffset(std::int32_t iSubpattern) const try {
    return CheckedAt(m_zSubpatterns, iSubpattern).dOffset;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetSubpatternOffset");
}

const OzmMaterialColor* OzmHatchingPattern::GetSubpatternColor(std::int32_t iSubpattern) const try {
    return CheckedAt(m_zSubpatterns, iSubpattern).pzColor;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetSubpatternColor");
}

std::int32_t OzmHatchingPattern::GetLinePatternCount(std::int32_t iSubpattern) const try {
    return st_Count(CheckedAt(m_zSubpatterns, iSubpattern).zLines);
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetLinePatternCount");
}

// Has no handler of its own, since the public accessors that call it log under their own names.
// The reference points into the vectors and does not outlive a change to them.
const OzmHatchingPattern::LinePattern& OzmHatchingPattern::GetLinePattern(std::int32_t iSubpattern,
                                                                          std::int32_t iLine) const {
    return CheckedAt(CheckedAt(m_zSubpatterns, iSubpattern).zLines, iLine);
}

bool OzmHatchingPattern::IsSolidLine(std::int32_t iSubpattern, std::int32_t iLine) const try {
    // Solid is not stored as a flag: a line without strokes is solid, whether it was added or
    // loaded that way.
    return GetLinePattern(iSubpattern, iLine).zStrokes.empty();
} catch (...) {
    RethrowLogged("OzmHatchingPattern::IsSolidLine");
}

double OzmHatchingPattern::GetLinePatternU(std::int32_t iSubpattern, std::int32_t iLine) const try {
    return GetLinePattern(iSubpattern, iLine).dU;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetLinePatternU");
}

double OzmHatchingPattern::GetLinePatternV(std::int32_t iSubpattern, std::int32_t iLine) const try {
    return GetLinePattern(iSubpattern, iLine).dV;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetLinePatternV");
}

std::vector<OzmHatchingPattern::Stroke> OzmHatchingPattern::GetStrokeArray(std::int32_t iSubpattern,
                                                                           std::int32_t iLine) const try {
    // The caller gets a copy, so editing it leaves the pattern as it was.
    return GetLinePattern(iSubpattern, iLine).zStrokes;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::GetStrokeArray");
}

std::int32_t OzmHatchingPattern::AddSubpattern(double dAngle, double dPitch, double dOffset,
                                               const OzmMaterialColor* pzColor) try {
    // The tolerance lets in an angle that rounding has pushed just past PI. Both -PI and PI pass,
    // but IsSamePattern tells them apart, as they differ by 2 * PI.
    OZN_REQUIRE(std::abs(dAngle) < PI + ZERO_TOL, "- PI - ZERO_TOL < dAngle && dAngle < PI + ZERO_TOL");
    OZN_ASSERT(dPitch > 0);
    // The colour is registered here, before any save, because storing can only name colours that
    // the session knows.
    m_zSubpatterns.push_back({dAngle, dPitch, dOffset, st_KnownColor(pzColor, GetModelSession()), {}});
    // Indices start at 0, so the first subpattern added returns 0, which is what AddLinePattern
    // expects for it.
    return GetSubpatternCount() - 1;
} catch (...) {
    RethrowLogged("OzmHatchingPattern::AddSubpattern");
}

// Shared end of the three line adders. It takes the line by value so that the strokes can be moved
// in.
std::int32_t OzmHatchingPattern::AddLinePattern(std::int32_t iSubpattern, LinePattern zLine) {
    std::vector<LinePattern>& zLines = CheckedAt(m_zSubpatterns, iSubpattern).zLines;
    zLines.push_back(std::move(zLine));
    return st_Count(zLines) - 1;
}

std::int32_t OzmHatchingPattern::AddSolidLine(std::int32_t iSubpattern, double dV) try {
    // dU is fixed at 0, so solid lines added here compare equal whenever their dV values are near.
    return AddLinePattern(iSubpattern, {0, dV, {}});
} catch (...) {
    RethrowLogged("OzmHatchingPattern::AddSolidLine");
}

std::int32_t OzmHatchingPattern::AddDashLine(std::int32_t iSubpattern, double dU, double dV,
                                             const std::vector<Stroke>& zStrokes) try {
    // An empty list would turn the dashed line into a solid one, as IsSolidLine goes by the
    // absence of strokes.
    OZN_ASSERT(!zStrokes.empty());
    return AddLinePattern(iSubpattern, {dU, dV, zStrokes});
} catch (...) {
    RethrowLogged("OzmHatchingPattern::AddDashLine");
}

std::int32_t OzmHatchingPattern::AddDashLine(std::int32_t iSubpattern, double dU, double dV, std::int32_t nStroke,
                                             const double aadStroke[][2]) try {
    OZN_ASSERT(nStroke > 0);
    OZN_ASSERT(aadStroke != NULL);
    std::vector<Stroke> zStrokes;
    // nStroke counts pairs, not doubles: with 2, the four values from aadStroke[0][0] to
    // aadStroke[1][1] are read, so the caller's array must hold that many.
    for (std::int32_t i = 0; i < nStroke; ++i) zStrokes.push_back({aadStroke[i][0], aadStroke[i][1]});
    return AddLinePattern(iSubpattern, {dU, dV, std::move(zStrokes)});
} catch (...) {
    RethrowLogged("OzmHatchingPattern::AddDashLine");
}

// Replaces all subpatterns but leaves the id and the name, which the container sets after this
// call.
void OzmHatchingPattern::CopyPatternFrom(const OzmHatchingPatternPtr& pzOriginal) try {
    OZN_ASSERT(!pzOriginal.IsNull());
    // The original may belong to another session, whose colours this one has to know before it can save them.
    std::vector<Subpattern> zCopy = pzOriginal->m_zSubpatterns;
    // Colours are resolved in the local copy, so an exception here leaves the present subpatterns
    // untouched.
    for (Subpattern& zSubpattern : zCopy) zSubpattern.pzColor = st_KnownColor(zSubpattern.pzColor, GetModelSession());
    m_zSubpatterns = std::move(zCopy);
} catch (...) {
    RethrowLogged("OzmHatchingPattern::CopyPatternFrom");
}

// Compares geometry and colours only; id and name are ignored. The same subpatterns in another
// order count as different, and colours match by pointer, which works because sessions share them.
bool OzmHatchingPattern::IsSamePattern(const OzmHatchingPatternPtr& pzPattern) const try {
    OZN_ASSERT(!pzPattern.IsNull());
    const auto fnSameStroke = [](const Stroke& a, const Stroke& b) {
        return st_IsNear(a[0], b[0]) && st_IsNear(a[1], b[1]);
    };
    const auto fnSameLine = [&](const LinePattern& a, const LinePattern& b) {
        return st_IsNear(a.dU, b.dU) && st_IsNear(a.dV, b.dV) && st_AreSame(a.zStrokes, b.zStrokes, fnSameStroke);
    };
    return st_AreSame(m_zSubpatterns, pzPattern->m_zSubpatterns, [&](const Subpattern& a, const Subpattern& b) {
        return st_IsNear(a.dAngle, b.dAngle) && st_IsNear(a.dPitch, b.dPitch) && st_IsNear(a.dOffset, b.dOffset) &&
               a.pzColor == b.pzColor && st_AreSame(a.zLines, b.zLines, fnSameLine);
    });
} catch (...) {
    RethrowLogged("OzmHatchingPattern::IsSamePattern");
}

void OzmHatchingPattern::Serialize(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        Store(ar);
    } else {
        Load(ar);
    }
} catch (...) {
    RethrowLogged("OzmHatchingPattern::Serialize");
}

// The field order is the format, and Load mirrors it. A pattern with one subpattern holding one
// solid line is written as id, name, 1, angle, pitch, offset, colour, 1, dU, dV, 0.
void OzmHatchingPattern::Store(OzmArchive& ar) const {
    ar << m_iId << m_strName << GetSubpatternCount();
    for (const Subpattern& zSubpattern : m_zSubpatterns) {
        ar << zSubpattern.dAngle << zSubpattern.dPitch << zSubpattern.dOffset;
        ar.WriteVoidPtr(st_StoredColor(ar, zSubpattern.pzColor));
        ar << st_Count(zSubpattern.zLines);
        for (const LinePattern& zLine : zSubpattern.zLines) {
            ar << zLine.dU << zLine.dV << st_Count(zLine.zStrokes);
            for (const Stroke& zStroke : zLine.zStrokes) ar << zStroke[0] << zStroke[1];
        }
    }
}

// Fills the object in place, so a read that fails partway can leave it half loaded; the container
// therefore loads into a newly made pattern.
void OzmHatchingPattern::Load(OzmArchive& ar) {
    ar >> m_iId >> m_strName;
    // The count is an argument, so it is read from the archive before ReadRun starts on the items,
    // as at the two inner levels.
    ar.ReadRun(m_zSubpatterns, ar.ReadCount<std::int32_t>(), [&](Subpattern& zSubpattern) {
        ar >> zSubpattern.dAngle >> zSubpattern.dPitch >> zSubpattern.dOffset;
        zSubpattern.pzColor = st_ReadColor(ar);
        ar.ReadRun(zSubpattern.zLines, ar.ReadCount<std::int32_t>(), [&](LinePattern& zLine) {
            ar >> zLine.dU >> zLine.dV;
            ar.ReadRun(zLine.zStrokes, ar.ReadCount<std::int32_t>(),
                       [&](Stroke& zStroke) { ar >> zStroke[0] >> zStroke[1]; });
        });
    });
}

OzmSymbolDefinable::SymbolType OzmHatchingPattern::OnGetSymbolType() const { return HatchingPattern; }

// The postfix is the plain decimal id: pattern 12 gives "12".
OzuString OzmHatchingPattern::OnGetSymbolPostfix(std::int32_t iId) const { return std::to_string(iId); }

OzuString OzmHatchingPattern::OnGetSymbolPostfix() const { return OnGetSymbolPostfix(m_iId); }

}  // namespace ozn
