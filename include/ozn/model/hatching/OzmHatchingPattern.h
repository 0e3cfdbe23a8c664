#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/archive/OzmSymbolDefinable.h"
#include "ozn/model/session/OzmSessionHandle.h"
#include "ozn/utility/core/OzuRefCountPtr.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

class OzmArchive;
class OzmHatchingPattern;
class OzmMaterialColor;

using OzmHatchingPatternPtr = OzuRefCountPtr<OzmHatchingPattern>;

/// How an area is filled: families of parallel lines ("subpatterns"), each a repeat of solid or dashed lines.
///
/// Patterns are made by a model's OzmHatchingPatternContainer. Changing one announces nothing to undo; call
/// OzmModelSession::ModifyHatchingPatternContainer first. An index outside its list fails with "vector".
class OZN_API OzmHatchingPattern : public OzuRefCountPointeeBase, public OzmSymbolDefinable {
public:
    using Stroke = std::array<double, 2>;

    OzmHatchingPattern(const OzmHatchingPattern&) = default;
    OzmHatchingPattern& operator=(const OzmHatchingPattern&) = default;
    ~OzmHatchingPattern() noexcept override;

    std::int32_t GetId() const { return m_iId; }
    std::string GetName() const { return m_strName.GetString(); }
    OzmModelSession* GetModelSession() const { return m_zModelSession.Get(); }
    /// False once the pattern has left its container, or its session has ended.
    bool IsValid() const { return GetModelSession() != nullptr; }
    void SetModelSessionForOznInternalUse(OzmModelSession* pzModelSession) { m_zModelSession = pzModelSession; }

    std::int32_t GetSubpatternCount() const { return static_cast<std::int32_t>(m_zSubpatterns.size()); }
    double GetSubpatternAngle(std::int32_t iSubpattern) const;
    double GetSubpatternPitch(std::int32_t iSubpattern) const;
    double GetSubpatternOffset(std::int32_t iSubpattern) const;
    const OzmMaterialColor* GetSubpatternColor(std::int32_t iSubpattern) const;
    std::int32_t GetLinePatternCount(std::int32_t iSubpattern) const;
    bool IsSolidLine(std::int32_t iSubpattern, std::int32_t iLine) const;
    double GetLinePatternU(std::int32_t iSubpattern, std::int32_t iLine) const;
    double GetLinePatternV(std::int32_t iSubpattern, std::int32_t iLine) const;
    std::vector<Stroke> GetStrokeArray(std::int32_t iSubpattern, std::int32_t iLine) const;

    /// Each addition returns the index of what it added. The angle is in radians, from -pi to pi; the pitch
    /// is positive; the colour is null or one of the session's.
    std::int32_t AddSubpattern(double dAngle, double dPitch, double dOffset, const OzmMaterialColor* pzColor);
    std::int32_t AddSolidLine(std::int32_t iSubpattern, double dV);
    std::int32_t AddDashLine(std::int32_t iSubpattern, double dU, double dV, const std::vector<Stroke>& zStrokes);
    std::int32_t AddDashLine(std::int32_t iSubpattern, double dU, double dV, std::int32_t nStroke,
                             const double aadStroke[][2]);

    /// Takes the other's subpatterns; id, name and session stay.
    void CopyPatternFrom(const OzmHatchingPatternPtr& pzOriginal);
    /// Compares the subpatterns only, their numbers within 1e-12.
    bool IsSamePattern(const OzmHatchingPatternPtr& pzPattern) const;

    void Serialize(OzmArchive& ar);

protected:
    friend class OzmHatchingPatternContainer;

    explicit OzmHatchingPattern(OzmModelSession* pzModelSession) : m_zModelSession(pzModelSession) {}
    void Init(std::int32_t iId, const std::string& strName);
    void SetId(std::int32_t iId) { m_iId = iId; }

    SymbolType OnGetSymbolType() const override;
    OzuString OnGetSymbolPostfix(std::int32_t iId) const override;
    OzuString OnGetSymbolPostfix() const override;

private:
    struct LinePattern {
        double dU = 0;
        double dV = 0;
        std::vector<Stroke> zStrokes;  ///< None for a solid line.
    };

    struct Subpattern {
        double dAngle = 0;
        double dPitch = 0;
        double dOffset = 0;
        const OzmMaterialColor* pzColor = nullptr;
        std::vector<LinePattern> zLines;
    };

    const LinePattern& GetLinePattern(std::int32_t iSubpattern, std::int32_t iLine) const;
    std::int32_t AddLinePattern(std::int32_t iSubpattern, LinePattern zLine);
    void Store(OzmArchive& ar) const;
    void Load(OzmArchive& ar);

    std::int32_t m_iId = 0;
    OzuString m_strName;
    std::vector<Subpattern> m_zSubpatterns;
    OzmSessionHandle m_zModelSession;
};

}  // namespace ozn
