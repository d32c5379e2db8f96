# The yardstick of bench/multivariate.cpp: R reads the same study as CSV and computes the variance
# analysis of the three groups (manova with the Hotelling-Lawley trace) and the eigenvalues of the
# correlation matrix, as "analyse 102" and "analyse 104" do.
#   time Rscript bench/multivariate_reference.R /tmp/mv/bench.csv
d <- read.csv(commandArgs(trailingOnly = TRUE)[1])
y <- as.matrix(d[, -1])
print(summary(manova(y ~ factor(d$g)), test = "Hotelling-Lawley"))
print(eigen(cor(y))$values)
