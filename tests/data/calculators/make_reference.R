# Generates the reference values of the calculators' distributions: 1000 random points per distribution
# (fixed seed) with lower tail, upper tail, density or mass, and the lower quantile of a random p.
# Run once: Rscript tests/data/calculators/make_reference.R > tests/data/calculators/distributions.tsv
set.seed(20261213)
cat("kind\ta\tb\tc\tx\tlower\tupper\tdensity\tp\tquantile\n")
out <- function(kind, a, b, c, x, lo, up, d, p, q) {
  cat(sprintf("%s\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\n",
              kind, a, b, c, x, lo, up, d, p, q), sep = "")
}
n <- 1000
for (i in 1:n) { m <- runif(1, -50, 50); s <- exp(runif(1, -3, 3)); x <- m + s * rnorm(1) * 2; p <- runif(1, 1e-6, 1 - 1e-6)
  out("normal", m, s, 0, x, pnorm(x, m, s), pnorm(x, m, s, lower.tail = FALSE), dnorm(x, m, s), p, qnorm(p, m, s)) }
for (i in 1:n) { df <- sample(c(1:30, 40, 60, 100, 500, 1000), 1); x <- rt(1, df) * 1.5; p <- runif(1, 1e-6, 1 - 1e-6)
  out("t", df, 0, 0, x, pt(x, df), pt(x, df, lower.tail = FALSE), dt(x, df), p, qt(p, df)) }
for (i in 1:n) { df <- sample(1:200, 1); x <- rchisq(1, df) * runif(1, 0.5, 1.5); p <- runif(1, 1e-6, 1 - 1e-6)
  out("chisq", df, 0, 0, x, pchisq(x, df), pchisq(x, df, lower.tail = FALSE), dchisq(x, df), p, qchisq(p, df)) }
for (i in 1:n) { d1 <- sample(1:100, 1); d2 <- sample(1:100, 1); x <- rf(1, d1, d2) * runif(1, 0.5, 1.5); p <- runif(1, 1e-5, 1 - 1e-5)
  out("f", d1, d2, 0, x, pf(x, d1, d2), pf(x, d1, d2, lower.tail = FALSE), df(x, d1, d2), p, qf(p, d1, d2)) }
for (i in 1:n) { size <- sample(1:500, 1); pr <- runif(1, 0.01, 0.99); x <- rbinom(1, size, pr); p <- runif(1, 1e-4, 1 - 1e-4)
  out("binom", size, pr, 0, x, pbinom(x, size, pr), pbinom(x, size, pr, lower.tail = FALSE), dbinom(x, size, pr), p, qbinom(p, size, pr)) }
for (i in 1:n) { N <- sample(2:1000, 1); K <- sample(0:N, 1); D <- sample(1:N, 1); x <- rhyper(1, K, N - K, D); p <- runif(1, 1e-4, 1 - 1e-4)
  out("hyper", N, K, D, x, phyper(x, K, N - K, D), phyper(x, K, N - K, D, lower.tail = FALSE), dhyper(x, K, N - K, D), p, qhyper(p, K, N - K, D)) }
for (i in 1:n) { l <- exp(runif(1, -3, 6)); x <- rpois(1, l); p <- runif(1, 1e-4, 1 - 1e-4)
  out("pois", l, 0, 0, x, ppois(x, l), ppois(x, l, lower.tail = FALSE), dpois(x, l), p, qpois(p, l)) }
