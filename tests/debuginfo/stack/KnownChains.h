#pragma once

namespace chains {

// Called at the deepest point of every chain.
using Probe = void (*)();

// Each build variant (optimisation, frame pointers) runs four chains that end
// in `probe`, in this order:
//   plain functions:  PlainTop -> PlainMiddle -> PlainLeaf
//   methods:          Counter::top -> Counter::middle (virtual) -> Counter::leaf (static)
//   a lambda:         RunLambda -> its lambda
//   a cold part:      ColdTop -> WithColdPart (its unlikely branch) -> ColdCallee
// Every routine name carries the variant's suffix ("PlainTopO2Fp").
int RunChainsO0Fp(Probe probe);
int RunChainsO0NoFp(Probe probe);
int RunChainsO2Fp(Probe probe);
int RunChainsO2NoFp(Probe probe);

}  // namespace chains
