#include "skin/skin_startup.h"

namespace lingqiao {

void AttachSkin(const MemoryModule& module, const unsigned char* skinData, std::size_t skinDataSize, int aeroValue) {
  // An int goes to the callee as its 32-bit pattern.
  const Address aero = static_cast<std::uint32_t>(aeroValue);
  if (const Address attach = module.GetProc("SkinH_AttachRes")) {
    module.CallAddress(attach, module.space().HostAddress(skinData, skinDataSize), skinDataSize, 0, 0, 0, 0);
  }
  if (const Address adjust = module.GetProc("SkinH_AdjustAero")) {
    module.CallAddress(adjust, 255, 0, 0, aero, 0, 0, 0, 0, 0);
  }
  if (const Address setAero = module.GetProc("SkinH_SetAero")) {
    module.CallAddress(setAero, 1);
  }
}

}  // namespace lingqiao
