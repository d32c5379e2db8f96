// Fisher's exact test of a four-fold table, as the frequency tables and the table calculator make it.
#pragma once

namespace veltrix {

// Fisher's exact test of the four-fold table a b / c d: the one-tailed sum of the probabilities of
// the table and of the more extreme ones with the same margins.
double FisherExactTest(double a, double b, double c, double d);

}  // namespace veltrix
